import { Check, FileText, Users } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { AreaToolbar, ConfirmSheet, DataGrid, EmptyInspector, FormField, type GridColumn, gridReading, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, type MenuItem, RefreshNotice, SheetDialog, TextArea, useFilteredRows, useViewState } from "../../../shell/kit";
import { emptyValue, formatDateTime, formatNumber, type AreaContext, type ListViewProps } from "../../../shell";
import type { people } from "../../../model";
import { affidavitStatusLabels, pillOf } from "../labels";
import { dayText, EmptyState, listStatus, StatusPill } from "../parts";
import { useKeptSelection } from "../hooks";
import { recordFor, useAffidavit, useAffidavits } from "../queries";
import { isReviewable, useAffidavitActions } from "./affidavitActions";

type Summary = people.AffidavitSummary;
type Detail = people.AffidavitDetail;

export type AffidavitDialog = { kind: "return" | "accept"; id: string } | null;

const columns: GridColumn<Summary>[] = [
  { key: "title", label: "Statement", width: "minmax(220px, 1fr)", render: (row) => row.title, sort: (row) => row.title },
  { key: "witness", label: "Witness", width: "130px", render: (row) => row.witnessName, sort: (row) => row.witnessName },
  { key: "status", label: "Status", width: "186px", render: (row) => <StatusPill pill={pillOf(affidavitStatusLabels, row.status)} />, sort: (row) => row.status },
  { key: "submitted", label: "Submitted", width: "120px", align: "right", render: (row) => dayText(row.submittedAt), sort: (row) => row.submittedAt },
  { key: "words", label: "Words", width: "60px", align: "right", render: (row) => formatNumber(row.words), sort: (row) => row.words },
  { key: "reviewer", label: "Reviewed by", width: "124px", className: "muted", render: (row) => row.reviewedBy || emptyValue, sort: (row) => row.reviewedBy },
];

export interface AffidavitMenuHandlers {
  startReview(row: Summary): void;
  accept(row: Summary): void;
  giveBack(row: Summary): void;
}

/** The list's menu: the review decisions, then the witness; nothing for several rows. */
export function affidavitListMenu(ctx: Pick<AreaContext, "can" | "readOnly" | "openItem">, rows: readonly Summary[], handlers: AffidavitMenuHandlers): MenuItem[] {
  if (rows.length !== 1) return [];
  const [row] = rows;
  const review: MenuItem[] = [];
  if (ctx.can("affidavit.review") && !ctx.readOnly && isReviewable(row)) {
    if (row.status === "SUBMITTED") review.push({ label: "Start Review", onSelect: () => handlers.startReview(row) });
    if (row.status !== "ACCEPTED") review.push({ label: "Accept…", onSelect: () => handlers.accept(row) });
    review.push({ label: "Return to Witness…", onSelect: () => handlers.giveBack(row) });
  }
  const witness: MenuItem[] = row.witnessId
    ? [{ label: "Open Witness", onSelect: () => ctx.openItem("witness", row.witnessId!, row.witnessName) }]
    : [];
  return review.length > 0 && witness.length > 0 ? [...review, "sep", ...witness] : [...review, ...witness];
}

/** What the filter looks in: the fields the list shows. */
function affidavitFilterFields(row: people.AffidavitSummary): unknown[] {
  return [row.title, row.witnessName, pillOf(affidavitStatusLabels, row.status).label];
}

export function AffidavitsArea({ ctx }: ListViewProps) {
  const query = useAffidavits(ctx.matterId);
  const reading = useViewState(query);
  const actions = useAffidavitActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [dialog, setDialog] = useState<AffidavitDialog>(null);
  const rows = useMemo(() => query.data?.items ?? [], [query.data]);
  const [selection, setSelection] = useKeptSelection(rows);
  const shown = useFilteredRows(rows, filter, affidavitFilterFields);


  useEffect(() => {
    if (query.data) ctx.setStatus(listStatus(selection.length, query.data.total, "statement"));
  }, [ctx, query.data, selection.length]);

  const single = selection.length === 1 ? rows.find((row) => row.id === selection[0]) : undefined;
  return (
    <div className="main people-area">
      <AreaToolbar title="Affidavits" count={query.data?.total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector} />
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<Summary>
          rows={shown}
          getId={(row) => row.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "title", dir: 1 }}
          label="Affidavits"
          minWidth={740}
          {...gridReading(reading.state, <EmptyState icon={<FileText className="i" aria-hidden />} text={filter.trim() !== "" ? "No matches" : "No statements yet"} />, reading.retry)}
          onOpen={(row) => ctx.openItem("affidavit", row.id, row.title)}
          onOpenWindow={(row) => ctx.openWindow("affidavit", row.id, row.title)}
          onQuickLook={(row) => ctx.quickLook("affidavit", row.id, row.title)}
          menu={(selected) =>
            affidavitListMenu(ctx, selected, {
              // From the list there is no note at hand: the one on file stays.
              startReview: (row) => void actions.review(row, "REVIEWING"),
              accept: (row) => setDialog({ kind: "accept", id: row.id }),
              giveBack: (row) => setDialog({ kind: "return", id: row.id }),
            })
          }
        />
        {ctx.inspector && single ? <AffidavitInspector ctx={ctx} id={single.id} onDialog={setDialog} /> : <EmptyInspector />}
      </div>
      <AffidavitDialogs ctx={ctx} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}

export function AffidavitInspector({ ctx, id, onDialog }: { ctx: AreaContext; id: string; onDialog: (dialog: AffidavitDialog) => void }) {
  const query = useAffidavit(ctx.matterId, id);
  const affidavit = recordFor(query.data, id);
  if (!affidavit) return <EmptyInspector />;
  return (
    <Inspector>
      <InspectorHead icon={<FileText className="i" aria-hidden />} title={affidavit.title} sub={`${formatNumber(affidavit.words)} words`} />
      <AffidavitReviewButtons ctx={ctx} affidavit={affidavit} onDialog={onDialog} />
      <AffidavitDetails ctx={ctx} affidavit={affidavit} />
    </Inspector>
  );
}

export function AffidavitReviewButtons({ ctx, affidavit, onDialog }: { ctx: AreaContext; affidavit: Detail; onDialog: (dialog: AffidavitDialog) => void }) {
  const actions = useAffidavitActions(ctx.matterId);
  if (!ctx.can("affidavit.review") || ctx.readOnly || !isReviewable(affidavit)) return null;
  return (
    <div className="people-actions">
      {affidavit.status === "SUBMITTED" ? (
        <button type="button" className="btn secondary" onClick={() => void actions.review(affidavit, "REVIEWING", affidavit.reviewNote)}>
          Start Review
        </button>
      ) : null}
      <button type="button" className="btn secondary" onClick={() => onDialog({ kind: "return", id: affidavit.id })}>
        Return
      </button>
      {affidavit.status !== "ACCEPTED" ? (
        <button type="button" className="btn" onClick={() => onDialog({ kind: "accept", id: affidavit.id })}>
          Accept
        </button>
      ) : null}
    </div>
  );
}

function fingerprint(hash: string) {
  return (
    <span className="ok" title={hash}>
      <Check className="i" aria-hidden />
      {`${hash.slice(0, 4)}…${hash.slice(-4)}`}
    </span>
  );
}

export function AffidavitDetails({ ctx, affidavit }: { ctx: AreaContext; affidavit: Detail }) {
  return (
    <>
      <KeyValueList
        rows={[
          ["Status", <StatusPill pill={pillOf(affidavitStatusLabels, affidavit.status)} />],
          ["Account", affidavit.authorEmail ? <span title={affidavit.authorEmail}>{affidavit.authorEmail}</span> : null],
          ["Submitted", affidavit.submittedAt ? formatDateTime(affidavit.submittedAt) : "Not yet"],
          ["Reviewed", affidavit.reviewedAt ? `${affidavit.reviewedBy || emptyValue} · ${formatDateTime(affidavit.reviewedAt)}` : "Not yet"],
          ["Signed", affidavit.signedAt ? formatDateTime(affidavit.signedAt) : "Not signed"],
          ["Place", affidavit.signedPlace],
          ["Fingerprint", affidavit.signedHash ? fingerprint(affidavit.signedHash) : null],
          ["Review note", affidavit.reviewNote],
        ]}
      />
      {affidavit.witnessId ? (
        <InspectorSection title="Witness">
          <LinkRow icon={<Users className="i" aria-hidden />} label={affidavit.witnessName} detail="Open" onClick={() => ctx.openItem("witness", affidavit.witnessId!, affidavit.witnessName)} />
        </InspectorSection>
      ) : null}
    </>
  );
}

export function ReturnAffidavitDialog({ ctx, affidavit, onClose }: { ctx: AreaContext; affidavit: Detail; onClose: () => void }) {
  const actions = useAffidavitActions(ctx.matterId);
  const [note, setNote] = useState(affidavit.reviewNote ?? "");
  return (
    <SheetDialog
      title={`Return ${affidavit.title}`}
      submitLabel="Return to Witness"
      width={540}
      canSubmit={note.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => {
        onClose();
        void actions.review(affidavit, "RETURN", note.trim());
      }}
    >
      <FormField label="Note to the witness" hint="The witness sees this note and nothing else. It is emailed to them." wide>
        <TextArea value={note} onChange={setNote} rows={5} />
      </FormField>
    </SheetDialog>
  );
}

export function AcceptAffidavitDialog({ ctx, affidavit, onClose }: { ctx: AreaContext; affidavit: Detail; onClose: () => void }) {
  const actions = useAffidavitActions(ctx.matterId);
  return (
    <ConfirmSheet
      title={`Accept ${affidavit.title}`}
      confirmLabel="Accept"
      danger={false}
      onCancel={onClose}
      onConfirm={() => {
        onClose();
        void actions.review(affidavit, "ACCEPT");
      }}
    >
      <dl className="people-confirm">
        <dt>Witness</dt>
        <dd>{affidavit.witnessName}</dd>
        <dt>Sends</dt>
        <dd>{`Ready-to-sign email to ${affidavit.authorEmail}`}</dd>
        <dt>Signature</dt>
        <dd>The witness’s own</dd>
      </dl>
    </ConfirmSheet>
  );
}

/** The accept or return sheet of a statement, once its full record has arrived. */
export function AffidavitDialogs({ ctx, dialog, onClose }: { ctx: AreaContext; dialog: AffidavitDialog; onClose: () => void }) {
  const query = useAffidavit(ctx.matterId, dialog?.id);
  const affidavit = recordFor(query.data, dialog?.id);
  if (!dialog || !affidavit) return null;
  return dialog.kind === "return" ? (
    <ReturnAffidavitDialog ctx={ctx} affidavit={affidavit} onClose={onClose} />
  ) : (
    <AcceptAffidavitDialog ctx={ctx} affidavit={affidavit} onClose={onClose} />
  );
}
