// One pleading as a document of numbered paragraphs, with the paragraph's
// inspector where counsel records the answer's response and links the
// paragraph to counts and facts.

import { Link2Off, ScrollText } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { errorMessage } from "../../bridge";
import { formatDate, showToast, type AreaContext, type ItemViewProps } from "../../shell";
import { FormField, FormGrid, Inspector, InspectorHead, InspectorSection, LinkRow, Prose, QueryNotice, SelectInput, SheetDialog, TextArea, TextInput, matchesFilter } from "../../shell/kit";
import { useCountOptions, usePleading, usePleadingActions, usePleadings, type CountOption } from "./hooks";
import { DiscoveryPill, ItemFilter, ItemState, ItemToolbar, orNull, useBusy } from "./pieces";
import {
  allegesFact,
  answerTo,
  joinedText,
  paragraphKey,
  paragraphTypeTable,
  pleadingKindLabels,
  responseOrder,
  responseTable,
  shortNumber,
  type Paragraph,
  type PleadingActions,
  type PleadingDetail,
  type Ref,
  type ResponseKind,
} from "./pleadings";
import { PleadingInspector, ResponseChoice, ResponsePill } from "./PleadingsArea";
import { canEdit, findFact } from "./shared";

export function ResponseNoteDialog({
  pleading,
  paragraph,
  answer,
  actions,
  onClose,
}: {
  pleading: PleadingDetail;
  paragraph: Paragraph;
  answer: Ref;
  actions: PleadingActions;
  onClose: () => void;
}) {
  const [kind, setKind] = useState<string>(paragraph.response?.kind ?? "DENIED");
  const [note, setNote] = useState(paragraph.response?.note ?? "");
  const { busy, run } = useBusy();
  return (
    <SheetDialog
      title={`${pleading.title} ¶ ${paragraph.number}`}
      submitLabel="Save"
      width={520}
      busy={busy}
      onCancel={onClose}
      onSubmit={() => void run(() => actions.setResponse([{ pleadingId: pleading.id, paragraph }], answer, kind as ResponseKind, orNull(note)), onClose)}
    >
      <FormGrid>
        <FormField label={`Response in the ${answer.label}`} wide>
          <SelectInput value={kind} onChange={setKind} options={responseOrder.map((value) => ({ value, label: responseTable[value].label }))} />
        </FormField>
        <FormField label="Note" hint="Counsel’s reading of the answer, e.g. why a denial is only partial." wide>
          <TextArea value={note} onChange={setNote} rows={3} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function LinkParagraphFactDialog({
  matterId,
  pleading,
  paragraph,
  actions,
  onClose,
}: {
  matterId: string;
  pleading: PleadingDetail;
  paragraph: Paragraph;
  actions: PleadingActions;
  onClose: () => void;
}) {
  const [entry, setEntry] = useState("");
  const digits = entry.replace(/\D/g, "");
  const alleged = digits !== "" && allegesFact(paragraph, Number(digits));
  const { busy, run } = useBusy();
  const submit = () =>
    void run(async () => {
      let fact;
      try {
        fact = await findFact(matterId, Number(digits));
      } catch (failure) {
        showToast(errorMessage(failure), { tone: "error" });
        return false;
      }
      return actions.link(pleading.id, paragraph, "facts", { id: fact.id, label: `Fact ${Number(digits)}` }, true);
    }, onClose);
  return (
    <SheetDialog title={`Link ¶ ${paragraph.number} to a fact`} submitLabel="Link" width={420} busy={busy} canSubmit={digits !== "" && !alleged} onCancel={onClose} onSubmit={submit}>
      <FormGrid>
        <FormField label="Fact number" hint="The paragraph alleges this fact. A pleading is never support for it." wide>
          <TextInput value={entry} onChange={setEntry} placeholder="46" />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

interface ParagraphRights {
  respond: boolean;
  linkCounts: boolean;
  linkFacts: boolean;
}

export function paragraphRights(ctx: Pick<AreaContext, "can" | "readOnly">, paragraph: Pick<Paragraph, "type" | "counts">, answer: Ref | null): ParagraphRights {
  const allegation = paragraph.type === "ALLEGATION";
  return {
    respond: allegation && answer !== null && canEdit(ctx, "count.edit"),
    linkCounts: canEdit(ctx, "count.edit") && (allegation || paragraph.counts.length > 0),
    linkFacts: canEdit(ctx, "fact.edit") && allegation,
  };
}

function RefRows({ refs, open, unlink }: { refs: readonly Ref[]; open: (ref: Ref) => void; unlink: ((ref: Ref) => void) | null }) {
  if (refs.length === 0) return <div className="muted">None</div>;
  return (
    <>
      {refs.map((ref) => (
        <div key={ref.id} className="discovery-ref">
          <div className="grow">
            <LinkRow icon={<ScrollText className="i" />} label={ref.label} onClick={() => open(ref)} />
          </div>
          {unlink ? (
            <button type="button" className="icon-btn" title="Unlink" aria-label={`Unlink ${ref.label}`} onClick={() => unlink(ref)}>
              <Link2Off className="i" aria-hidden />
            </button>
          ) : null}
        </div>
      ))}
    </>
  );
}

export function ParagraphInspector({
  ctx,
  pleading,
  paragraph,
  answer,
  counts,
  actions,
  onNote,
  onLinkFact,
}: {
  ctx: AreaContext;
  pleading: PleadingDetail;
  paragraph: Paragraph;
  answer: Ref | null;
  counts: readonly CountOption[];
  actions: PleadingActions;
  onNote: () => void;
  onLinkFact: () => void;
}) {
  const rights = paragraphRights(ctx, paragraph, answer);
  const response = paragraph.response;
  const type = paragraph.type ? paragraphTypeTable[paragraph.type] : null;
  const showCounts = paragraph.type === "ALLEGATION" || paragraph.counts.length > 0;
  const showFacts = paragraph.type === "ALLEGATION" || paragraph.facts.length > 0;
  const unlinked = counts.filter((count) => !paragraph.counts.some((linked) => linked.id === count.id));
  const link = (which: "counts" | "facts", ref: Ref, on: boolean) => void actions.link(pleading.id, paragraph, which, ref, on);
  return (
    <>
      <InspectorHead icon={<ScrollText className="i" />} title={`${pleading.title} ¶ ${paragraph.number}`} sub={paragraph.page !== null ? `Page ${paragraph.page}` : undefined} />
      {type ? (
        <div className="discovery-buttons">
          <DiscoveryPill label={type.label} tone={type.tone} />
        </div>
      ) : null}
      <InspectorSection title="Text">
        <Prose>{paragraph.text}</Prose>
      </InspectorSection>
      {rights.respond && answer ? (
        <InspectorSection title={`Response · ${answer.label}`}>
          <div className="discovery-line">
            <ResponseChoice
              value={response?.kind ?? null}
              width={170}
              onChange={(kind) => void actions.setResponse([{ pleadingId: pleading.id, paragraph }], answer, kind)}
            />
            <button type="button" className="btn secondary" onClick={onNote}>
              Note
            </button>
          </div>
          {response?.text ? <p>{response.text}</p> : null}
          {response?.note ? <p className="muted">{response.note}</p> : null}
        </InspectorSection>
      ) : response ? (
        <InspectorSection title="Response">
          <div className="discovery-line">
            <ResponsePill kind={response.kind} />
            <span className="muted">{response.number ? `${response.pleading.label} ¶ ${response.number}` : response.pleading.label}</span>
          </div>
          {response.text ? <p>{response.text}</p> : null}
          {response.note ? <p className="muted">{response.note}</p> : null}
          <LinkRow icon={<ScrollText className="i" />} label={response.pleading.label} onClick={() => ctx.openItem("pleading", response.pleading.id, response.pleading.label)} />
        </InspectorSection>
      ) : null}
      {paragraph.type === "RESPONSE" && paragraph.answers ? (
        <InspectorSection title="Answers">
          <LinkRow
            icon={<ScrollText className="i" />}
            label={`${paragraph.answers.pleading.label} ¶ ${shortNumber(paragraph.answers.number)}`}
            onClick={() => ctx.openItem("pleading", paragraph.answers!.pleading.id, paragraph.answers!.pleading.label)}
          />
        </InspectorSection>
      ) : null}
      {showCounts ? (
        <InspectorSection title="Counts" count={paragraph.counts.length}>
          <RefRows refs={paragraph.counts} open={(ref) => ctx.openItem("count", ref.id, ref.label)} unlink={rights.linkCounts ? (ref) => link("counts", ref, false) : null} />
          {rights.linkCounts && unlinked.length > 0 ? (
            <select
              className="input"
              style={{ width: 230 }}
              aria-label="Link to count"
              value=""
              onChange={(event) => {
                const chosen = unlinked.find((count) => count.id === event.target.value);
                if (chosen) link("counts", { id: chosen.id, label: chosen.label }, true);
              }}
            >
              <option value="">Link to count…</option>
              {unlinked.map((count) => (
                <option key={count.id} value={count.id}>
                  {count.label}
                </option>
              ))}
            </select>
          ) : null}
        </InspectorSection>
      ) : null}
      {showFacts ? (
        <InspectorSection title="Facts alleged" count={paragraph.facts.length}>
          <RefRows refs={paragraph.facts} open={(ref) => ctx.openItem("fact", ref.id, ref.label)} unlink={rights.linkFacts ? (ref) => link("facts", ref, false) : null} />
          {rights.linkFacts ? (
            <button type="button" className="btn secondary" onClick={onLinkFact}>
              Link fact
            </button>
          ) : null}
        </InspectorSection>
      ) : null}
    </>
  );
}

function PleadingDetails({ pleading }: { pleading: PleadingDetail }) {
  const allegations = pleading.paragraphList.filter((paragraph) => paragraph.type === "ALLEGATION").length;
  return <PleadingInspector row={pleading} allegations={allegations} />;
}

type Dialog = { kind: "note"; paragraph: Paragraph } | { kind: "fact"; paragraph: Paragraph } | null;

function PleadingDocument({ ctx, pleading, mode }: { ctx: AreaContext; pleading: PleadingDetail; mode: ItemViewProps["mode"] }) {
  const all = usePleadings(ctx.matterId);
  const counts = useCountOptions(ctx.matterId);
  const actions = usePleadingActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<string | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const compact = mode === "compact";
  const answer = useMemo(() => answerTo(all.data?.items ?? [], pleading.id), [all.data, pleading.id]);
  const shown = useMemo(
    () => pleading.paragraphList.filter((paragraph) => matchesFilter(filter, `¶${paragraph.number}`, paragraph.number, paragraph.text)),
    [pleading, filter],
  );
  useEffect(() => {
    if (selected === null) return;
    listRef.current?.querySelector<HTMLElement>(`[data-paragraph-id="${CSS.escape(selected)}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);
  const onKeyDown = (event: KeyboardEvent) => {
    const next = paragraphKey(event.key, shown.map((paragraph) => paragraph.id), selected);
    if (next === undefined) return;
    event.preventDefault();
    event.stopPropagation();
    setSelected(next);
  };
  const paragraph = selected === null ? null : (pleading.paragraphList.find((one) => one.id === selected) ?? null);
  const caption = joinedText(pleading.court, pleading.docketNo ? `Case No. ${pleading.docketNo}` : null) ?? "—";
  const filed = joinedText(pleading.filedAt ? formatDate(pleading.filedAt) : null, pleading.filedBy);

  return (
    <div className="main discovery-area">
      <ItemToolbar ctx={ctx} mode={mode} kind="pleading" id={pleading.id} title={pleading.title}>
        {!compact ? (
          <ItemFilter value={filter} onChange={setFilter} />
        ) : null}
      </ItemToolbar>
      <div className="split">
        <div className="discovery-document" role="list" aria-label="Paragraphs" tabIndex={0} ref={listRef} onKeyDown={onKeyDown}>
          <div className="discovery-caption muted">{caption}</div>
          <h1 className="discovery-doc-title">{pleading.title}</h1>
          <div className="muted">{filed ? `Filed ${filed}` : pleading.kind ? pleadingKindLabels[pleading.kind] : null}</div>
          {shown.length === 0 ? (
            <div className="empty-row">{filter.trim() !== "" ? "No matches" : "No paragraphs"}</div>
          ) : (
            shown.map((one) => (
              <div
                key={one.id}
                role="listitem"
                aria-current={one.id === selected ? "true" : undefined}
                data-paragraph-id={one.id}
                className={one.id === selected ? "discovery-paragraph on" : "discovery-paragraph"}
                onMouseDown={() => setSelected(one.id)}
              >
                <span className="discovery-paragraph-number">{one.number}.</span>
                <span className="discovery-paragraph-text">{one.text}</span>
                {one.response ? <ResponsePill kind={one.response.kind} /> : null}
              </div>
            ))
          )}
        </div>
        {!compact && ctx.inspector ? (
          <Inspector label="Paragraph">
            {paragraph ? (
              <ParagraphInspector
                ctx={ctx}
                pleading={pleading}
                paragraph={paragraph}
                answer={answer}
                counts={counts}
                actions={actions}
                onNote={() => setDialog({ kind: "note", paragraph })}
                onLinkFact={() => setDialog({ kind: "fact", paragraph })}
              />
            ) : (
              <PleadingDetails pleading={pleading} />
            )}
          </Inspector>
        ) : null}
      </div>
      {dialog?.kind === "note" && answer ? (
        <ResponseNoteDialog pleading={pleading} paragraph={dialog.paragraph} answer={answer} actions={actions} onClose={() => setDialog(null)} />
      ) : null}
      {dialog?.kind === "fact" ? (
        <LinkParagraphFactDialog matterId={ctx.matterId} pleading={pleading} paragraph={dialog.paragraph} actions={actions} onClose={() => setDialog(null)} />
      ) : null}
    </div>
  );
}

export function PleadingItem({ ctx, id, mode }: ItemViewProps) {
  const query = usePleading(ctx.matterId, id);
  // The query keeps the previous pleading while the next loads: show only this one.
  const pleading = query.data && query.data.id === id ? query.data : null;
  if (!pleading) return <ItemState query={query} icon={<ScrollText className="i" aria-hidden />} failure="Can’t open this pleading" />;
  // Keyed by the pleading, so its filter and selection start afresh.
  return (
    <>
      <QueryNotice query={query} />
      <PleadingDocument key={pleading.id} ctx={ctx} pleading={pleading} mode={mode} />
    </>
  );
}

export default PleadingItem;
