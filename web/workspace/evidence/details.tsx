// The details of one evidence item, shared by the list's inspector and the
// item view, with the note form under its notes.

import { Check, FileText, Flag, Gavel, ListChecks, Mail, Sparkles, User } from "lucide-react";
import { useState, type FormEvent } from "react";
import type { EvidenceDetail } from "../../model/evidence";
import { evidenceTypeLabel, formatBytes, formatDate, itemTarget, openTarget, privilegeLabels, productionStatusLabels, type AreaContext } from "../../shell";
import { Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, Prose } from "../../shell/kit";
import { useEvidenceActions } from "./actions";
import { PillLabel } from "./columns";
import { useEvidenceItem } from "./queries";

/** The assistant's question about one item, with the item as its focus. */
export function askAboutEvidence(ctx: AreaContext, item: { id: string; code: string }): void {
  ctx.askAi(`What does ${item.code} show?`, { evidenceId: item.id, label: item.code });
}

export function canEditEvidence(ctx: AreaContext): boolean {
  return ctx.can("evidence.edit") && !ctx.readOnly;
}

function fingerprint(d: EvidenceDetail) {
  if (d.integrityOk === false) return <span className="evidence-alert">Doesn’t match</span>;
  if (d.sha256 === "") return null;
  const short = d.sha256.length > 8 ? `${d.sha256.slice(0, 4)}…${d.sha256.slice(-4)}` : d.sha256;
  return (
    <span className="mono" title={d.sha256}>
      {short}
      {d.integrityOk === true ? <Check size={12} className="evidence-ok" aria-label="Matches" /> : null}
    </span>
  );
}

function bates(d: EvidenceDetail): string | null {
  if (!d.batesBegin) return null;
  return d.batesEnd && d.batesEnd !== d.batesBegin ? `${d.batesBegin}–${d.batesEnd}` : d.batesBegin;
}

function withWho(at: string, who: string | null | undefined): string {
  return who ? `${formatDate(at)} · ${who}` : formatDate(at);
}

function capitalized(text: string | null): string | null {
  return text ? text.slice(0, 1).toUpperCase() + text.slice(1).toLowerCase() : null;
}

export function EvidenceDetails({ d, ctx, onEdit }: { d: EvidenceDetail; ctx: AreaContext; onEdit?: () => void }) {
  const ask = ctx.can("assistant.panel");
  const status = productionStatusLabels[d.productionStatus];
  const links = d.links.facts.length + d.links.counts.length + d.links.people.length;
  const notesShown = d.annotations.length > 0 || canEditEvidence(ctx);
  const HeadIcon = d.evidenceType === "EMAIL" ? Mail : FileText;
  const sub = `${d.code} · ${evidenceTypeLabel(d.evidenceType)}${d.pageCount != null ? ` · ${d.pageCount} ${d.pageCount === 1 ? "page" : "pages"}` : ""}`;
  return (
    <>
      <InspectorHead icon={<HeadIcon className="i" />} title={d.title} sub={sub} />
      {d.flagged || onEdit ? (
        <div className="evidence-actions">
          {d.flagged ? (
            <span className="pill amber">
              <Flag size={11} aria-hidden /> Flagged
            </span>
          ) : null}
          <div className="evidence-grow" />
          {ask ? (
            <button type="button" className="icon-btn" aria-label="Ask AI" title="Ask AI" onClick={() => askAboutEvidence(ctx, d)}>
              <Sparkles className="i" aria-hidden />
            </button>
          ) : null}
          {onEdit ? (
            <button type="button" className="btn secondary" onClick={onEdit}>
              Edit
            </button>
          ) : null}
        </div>
      ) : null}
      {d.description ? (
        <Prose>
          <p>{d.description}</p>
        </Prose>
      ) : null}
      <KeyValueList
        rows={[
          ["Date", d.dateCreated ? formatDate(d.dateCreated) : (d.dateNote ?? "—")],
          ["Custodian", d.custodian ?? "—"],
          ["Source", d.source],
          [
            "Location",
            d.location === "FIRM_DRIVE" ? (
              <>
                Firm drive · <span className="mono" title={d.path ?? undefined}>{d.path}</span>
              </>
            ) : (
              "Quorva Jyx"
            ),
          ],
          ["File", d.originalFilename ? <span title={d.originalFilename}>{d.originalFilename}</span> : null],
          ["Size", formatBytes(d.byteSize)],
          ["Fingerprint", fingerprint(d)],
          ["Bates", bates(d)],
          ["Privilege", privilegeLabels[d.privilege] ?? d.privilege],
          ["Status", status ? <PillLabel pill={status} /> : d.productionStatus],
          ["Significance", capitalized(d.significance)],
          ["Added", withWho(d.uploadedAt, d.uploadedBy)],
          ["Flagged", d.flagged ? withWho(d.flagged.at, d.flagged.by) : null],
        ]}
      />
      {d.significanceNote ? (
        <InspectorSection title="Why it matters">
          <Prose>
            <p>{d.significanceNote}</p>
          </Prose>
        </InspectorSection>
      ) : null}
      <InspectorSection title="Linked to" count={links}>
        {links === 0 ? <div className="muted evidence-pad">Not linked yet</div> : null}
        {d.links.facts.map((fact) => (
          <LinkRow
            key={`f-${fact.id}`}
            icon={<ListChecks className="i" />}
            label={fact.code}
            detail={fact.confirmed ? fact.relation.toLowerCase() : "unconfirmed"}
            onClick={() => openTarget(ctx, itemTarget("fact", fact), fact.code)}
          />
        ))}
        {d.links.counts.map((count) => (
          <LinkRow
            key={`c-${count.id}`}
            icon={<Gavel className="i" />}
            label={`Count ${count.number}`}
            detail={count.title}
            onClick={() => openTarget(ctx, itemTarget("count", count), `Count ${count.number} · ${count.title}`)}
          />
        ))}
        {d.links.people.map((person) => (
          <LinkRow key={`p-${person.id}`} icon={<User className="i" />} label={person.fullName} onClick={() => openTarget(ctx, itemTarget("person", person), person.fullName)} />
        ))}
      </InspectorSection>
      {d.family.members.length > 0 ? (
        <InspectorSection title="Family" count={d.family.members.length}>
          {d.family.members.map((member) => (
            <LinkRow
              key={member.id}
              icon={<FileText className="i" />}
              label={<span className="mono">{member.code}</span>}
              detail={member.title}
              onClick={() => openTarget(ctx, itemTarget("evidence", member), member.code)}
            />
          ))}
        </InspectorSection>
      ) : null}
      {notesShown ? (
        <InspectorSection title="Notes" count={d.annotations.length}>
          {d.annotations.map((note) => (
            <div key={note.id} className="evidence-note">
              <div className="muted">
                {note.createdBy ?? note.layer.toLowerCase()} · {formatDate(note.createdAt)}
                {note.page != null ? ` · p. ${note.page}` : ""}
              </div>
              <div className="evidence-note-text">{note.text}</div>
            </div>
          ))}
          {canEditEvidence(ctx) ? <EvidenceNoteForm d={d} ctx={ctx} /> : null}
        </InspectorSection>
      ) : null}
    </>
  );
}

export function EvidenceNoteForm({ d, ctx }: { d: EvidenceDetail; ctx: AreaContext }) {
  const actions = useEvidenceActions(ctx.matterId);
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const note = text.trim();
    if (note === "" || busy) return;
    setBusy(true);
    const done = await actions.addNote(d, note, null);
    setBusy(false);
    if (done) setText("");
  };
  return (
    <form className="evidence-note-form" onSubmit={(event) => void submit(event)}>
      <textarea className="input" rows={2} placeholder="Add a note" aria-label="Add a note" value={text} onChange={(event) => setText(event.target.value)} />
      <button type="submit" className="btn secondary" disabled={text.trim() === "" || busy}>
        Add
      </button>
    </form>
  );
}

export function EvidenceInspector({ ctx, evidenceId, onEdit }: { ctx: AreaContext; evidenceId: string; onEdit?: () => void }) {
  const { data } = useEvidenceItem(ctx.matterId, evidenceId);
  if (!data || data.id !== evidenceId) return <Inspector />;
  return (
    <Inspector>
      <EvidenceDetails d={data} ctx={ctx} onEdit={onEdit} />
    </Inspector>
  );
}
