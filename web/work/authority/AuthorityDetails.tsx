// The details of one decision (the reader's inspector, the browser's and the
// folder's), its action buttons, and the inspectors of a folder and of a
// folder item.

import { Folder, Gavel, Link2, Pencil, Quote, Scale, Search, Sparkles, StickyNote, Trash2, type LucideIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import { countText, formatDate, type AreaContext } from "../../shell";
import { EmptyInspector, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow } from "../../shell/kit";
import { useAuthority, type AuthorityDetail, type AuthorityRow, type FolderItem, type FolderItemKind, type FolderSummary } from "./data";
import { AskAboutCaseDialog, LinkAuthorityDialog, SaveToFolderDialog } from "./dialogs";
import { relationLabel, stateNames, visibilityLabel, weightTone } from "./labels";
import { authorityAccess } from "./permissions";
import { Marked, Pill, yearOf } from "./pieces";
import { excerptPieces } from "./text";

export function lastPart(line: string): string {
  const parts = line.split(" · ");
  return parts[parts.length - 1];
}

export interface AuthorityDetailsProps {
  decision: AuthorityDetail;
  ctx: AreaContext;
  /** The search hit the decision was found by, for its matching excerpt. */
  hit?: Pick<AuthorityRow, "excerpt"> | null;
  actions?: ReactNode;
}

export function AuthorityDetails({ decision, ctx, hit, actions }: AuthorityDetailsProps) {
  const sub = [decision.court, yearOf(decision.decidedAt)].filter(Boolean).join(" · ");
  const open = (ref: { id: string; title: string }) => ctx.openItem("authority", ref.id, ref.title);
  const references = (title: string, refs: AuthorityDetail["cites"]) => (
    <InspectorSection title={title} count={refs.length}>
      {refs.length === 0 ? (
        <div className="muted">None in the courts loaded</div>
      ) : (
        refs.map((ref) => <LinkRow key={ref.id} icon={<Scale className="i" />} label={<i>{ref.title}</i>} detail={lastPart(ref.line)} onClick={() => open(ref)} />)
      )}
    </InspectorSection>
  );
  return (
    <div className="authority-details">
      <InspectorHead icon={<Scale className="i" />} title={<i>{decision.title}</i>} sub={sub || undefined} />
      <div className="authority-pills">
        <Pill tone={weightTone(decision.standing.weight)}>{decision.standing.label}</Pill>
        {decision.precedential && decision.precedential !== "Published" ? <Pill tone="amber">{decision.precedential}</Pill> : null}
      </div>
      {actions}
      <KeyValueList
        rows={[
          ["Citation", <span className="mono">{decision.citation ?? "None recorded"}</span>],
          ["Court", decision.court ?? "—"],
          ["Decided", formatDate(decision.decidedAt)],
          ["Docket", <span className="mono">{decision.docketNumber ?? "—"}</span>],
          ["Judges", decision.judges],
          ["State", decision.state ? (stateNames[decision.state] ?? decision.state) : null],
          ["Disposition", decision.disposition],
          ["Cited by", countText(decision.citingTotal, "decision")],
          ["Citator", <Pill tone="amber">Not checked</Pill>],
        ]}
      />
      {hit?.excerpt ? (
        <InspectorSection title="Match">
          <p className="muted authority-excerpt">
            <Marked pieces={excerptPieces(hit.excerpt)} />
          </p>
        </InspectorSection>
      ) : null}
      <InspectorSection title="Treatment in this matter" count={decision.treatment.length}>
        {decision.treatment.length === 0 ? (
          <div className="muted">Not linked to a proposition</div>
        ) : (
          decision.treatment.map((row, index) => {
            const relation = relationLabel(row.relation);
            return (
              <div key={`${row.propositionId}-${index}`} className="authority-treatment">
                <div className="authority-cell">
                  <Gavel className="i" aria-hidden />
                  <Pill tone={relation.tone}>{relation.label}</Pill>
                  {row.pinCite ? (
                    <span>
                      at <span className="mono">{row.pinCite}</span>
                    </span>
                  ) : null}
                </div>
                <div className="authority-clamp" title={row.proposition}>
                  {row.proposition}
                </div>
              </div>
            );
          })
        )}
      </InspectorSection>
      {references("Cited by", decision.citing)}
      {references("Cites", decision.cites)}
      <InspectorSection title="Folders" count={decision.saved.length}>
        {decision.saved.length === 0 ? (
          <div className="muted">Not saved</div>
        ) : (
          decision.saved.map((entry) => (
            <LinkRow
              key={entry.itemId}
              icon={<Folder className="i" />}
              label={entry.folderName}
              detail={entry.kind === "PASSAGE" ? (entry.page ? `Passage · ${entry.page}` : "Passage") : "Case"}
              onClick={() => ctx.openItem("folder", entry.folderId, entry.folderName)}
            />
          ))
        )}
      </InspectorSection>
      <div className="authority-asof">Data as of {formatDate(decision.dataAsOf)}</div>
    </div>
  );
}

type ButtonDialog = "save" | "link" | "ask" | null;

export function AuthorityButtons({ ctx, decision }: { ctx: AreaContext; decision: AuthorityDetail }) {
  const access = authorityAccess(ctx);
  const [dialog, setDialog] = useState<ButtonDialog>(null);
  if (!access.folders && !access.propositions && !access.ai) return null;
  const close = () => setDialog(null);
  return (
    <div className="authority-buttons">
      {access.folders ? (
        <button type="button" className="btn secondary" onClick={() => setDialog("save")}>
          <Folder className="i" aria-hidden />
          Save
        </button>
      ) : null}
      {access.propositions ? (
        <button type="button" className="btn secondary" onClick={() => setDialog("link")}>
          <Link2 className="i" aria-hidden />
          Link
        </button>
      ) : null}
      <span className="grow" />
      {access.ai ? (
        <button type="button" className="icon-btn" aria-label="Ask AI about this case" title="Ask AI About This Case" onClick={() => setDialog("ask")}>
          <Sparkles className="i" aria-hidden />
        </button>
      ) : null}
      {dialog === "save" ? <SaveToFolderDialog ctx={ctx} decision={decision} onClose={close} /> : null}
      {dialog === "link" ? <LinkAuthorityDialog ctx={ctx} authority={decision} onClose={close} /> : null}
      {dialog === "ask" ? <AskAboutCaseDialog ctx={ctx} decision={decision} onClose={close} /> : null}
    </div>
  );
}

/** The decision of one selected row, with its buttons; empty while it loads. */
export function AuthorityInspector({ ctx, id, hit }: { ctx: AreaContext; id: string; hit?: Pick<AuthorityRow, "excerpt"> | null }) {
  const read = useAuthority(ctx.matterId, id);
  const decision = read.data && read.data.id === id ? read.data : null;
  if (!decision) {
    // While the decision loads the pane stays, empty or with the one before, so the view beside
    // it keeps its width (a double click's second press lands where the first did).
    if (read.isError) return <EmptyInspector />;
    return <Inspector>{read.data ? <AuthorityDetails decision={read.data} ctx={ctx} /> : null}</Inspector>;
  }
  return (
    <Inspector>
      <AuthorityDetails decision={decision} ctx={ctx} hit={hit} actions={<AuthorityButtons ctx={ctx} decision={decision} />} />
    </Inspector>
  );
}

export function FolderInspector({ ctx, folder, onRename, onDelete }: { ctx: AreaContext; folder: FolderSummary; onRename: () => void; onDelete: () => void }) {
  const access = authorityAccess(ctx);
  return (
    <Inspector>
      <InspectorHead icon={<Folder className="i" />} title={folder.name} sub={countText(folder.itemCount, "item")} />
      {access.folders ? (
        <div className="authority-buttons">
          <button type="button" className="btn secondary" onClick={onRename}>
            <Pencil className="i" aria-hidden />
            Edit
          </button>
          <span className="grow" />
          <button type="button" className="icon-btn" aria-label="Delete folder" title="Delete Folder" onClick={onDelete}>
            <Trash2 className="i" aria-hidden />
          </button>
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Visible to", visibilityLabel(folder.visibility)],
          ["Made by", folder.createdBy ?? "—"],
          ["Created", formatDate(folder.createdAt)],
          ["Updated", formatDate(folder.updatedAt)],
        ]}
      />
    </Inspector>
  );
}

export const folderItemKinds: Readonly<Record<FolderItemKind, { label: string; icon: LucideIcon }>> = {
  AUTHORITY: { label: "Case", icon: Scale },
  PASSAGE: { label: "Passage", icon: Quote },
  NOTE: { label: "Note", icon: StickyNote },
  QUERY: { label: "Search", icon: Search },
};

function searchTextOf(query: Record<string, unknown> | null): string | null {
  const q = query?.q;
  return typeof q === "string" ? q : null;
}

function ItemDecision({ ctx, id }: { ctx: AreaContext; id: string }) {
  const read = useAuthority(ctx.matterId, id);
  const decision = read.data && read.data.id === id ? read.data : null;
  if (!decision) return null;
  return <AuthorityDetails decision={decision} ctx={ctx} actions={<AuthorityButtons ctx={ctx} decision={decision} />} />;
}

export function FolderItemInspector({ ctx, item, onRemove }: { ctx: AreaContext; item: FolderItem; onRemove: () => void }) {
  const access = authorityAccess(ctx);
  const kind = folderItemKinds[item.kind];
  const Icon = kind.icon;
  return (
    <Inspector>
      {item.authorityId ? (
        <ItemDecision ctx={ctx} id={item.authorityId} />
      ) : (
        <>
          <InspectorHead icon={<Icon className="i" />} title={kind.label} sub={`${item.createdBy ?? "—"} · ${formatDate(item.createdAt)}`} />
          {item.kind === "QUERY" ? <KeyValueList rows={[["Search", searchTextOf(item.query) ?? item.text]]} /> : null}
        </>
      )}
      {access.folders ? (
        <div className="authority-buttons">
          <button type="button" className="btn secondary" onClick={onRemove}>
            Remove from folder
          </button>
        </div>
      ) : null}
      {item.kind === "PASSAGE" && item.text ? (
        <InspectorSection title={item.page ? `Passage · ${item.page}` : "Passage"}>
          <blockquote className="authority-quote">{item.text}</blockquote>
        </InspectorSection>
      ) : null}
      {item.note ? (
        <InspectorSection title="Note">
          <p className="authority-note">{item.note}</p>
        </InspectorSection>
      ) : null}
    </Inspector>
  );
}

