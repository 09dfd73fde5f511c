import { FileText } from "lucide-react";
import { useState } from "react";
import { formatDateTime, formatNumber, NewWindowButton, type ItemViewProps } from "../../../shell";
import { Inspector, InspectorHead, RefreshNotice, useRecordState } from "../../../shell/kit";
import { affidavitStatusLabels, pillOf } from "../labels";
import { ItemPending, StatusPill } from "../parts";
import { recordFor, useAffidavit } from "../queries";
import { AffidavitDetails, AffidavitDialogs, AffidavitReviewButtons, type AffidavitDialog } from "./AffidavitsArea";

export function AffidavitItem({ ctx, id, mode }: ItemViewProps) {
  const query = useAffidavit(ctx.matterId, id);
  const affidavit = recordFor(query.data, id);
  const [dialog, setDialog] = useState<AffidavitDialog>(null);
  const reading = useRecordState(query, affidavit);
  if (!affidavit) return <ItemPending state={reading.state} onRetry={reading.retry} />;
  const compact = mode === "compact";
  const status = pillOf(affidavitStatusLabels, affidavit.status);
  return (
    <div className="main people-item" data-testid="affidavit-item">
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="toolbar people-paper-tools">
        <h2 className="h ellipsis">{affidavit.title}</h2>
        <StatusPill pill={status} />
        <div className="grow" />
        {!compact ? <AffidavitReviewButtons ctx={ctx} affidavit={affidavit} onDialog={setDialog} /> : null}
        {mode === "tab" ? <NewWindowButton ctx={ctx} kind="affidavit" id={affidavit.id} title={affidavit.title} /> : null}
      </div>
      <div className="split">
        <div className="people-desk">
          <article className="people-paper selectable">
            <h1>{affidavit.title}</h1>
            {affidavit.body.length === 0 ? <p className="people-paper-empty">Nothing written yet.</p> : null}
            <ol>
              {affidavit.body.map((paragraph, index) => (
                <li key={index}>
                  <span className="people-paper-number">{`${index + 1}. `}</span>
                  {paragraph}
                </li>
              ))}
            </ol>
            <footer className="people-signature">
              {affidavit.signedAt ? (
                <>
                  {affidavit.signedClause ? <p className="people-clause">{affidavit.signedClause}</p> : null}
                  <p className="people-signed">{`/s/ ${affidavit.signedName ?? ""}`}</p>
                  <p className="people-signer">{[affidavit.signedName, affidavit.signedPlace, formatDateTime(affidavit.signedAt)].filter(Boolean).join(" · ")}</p>
                </>
              ) : (
                <p className="people-paper-empty">{`Unsigned · ${status.label}`}</p>
              )}
            </footer>
          </article>
        </div>
        {!compact ? (
          <Inspector label="Details">
            <InspectorHead icon={<FileText className="i" aria-hidden />} title="Details" sub={`${formatNumber(affidavit.words)} words`} />
            <AffidavitDetails ctx={ctx} affidavit={affidavit} />
          </Inspector>
        ) : null}
      </div>
      <AffidavitDialogs ctx={ctx} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}
