// "Ready to file": the checklist of what is missing or unfinished in the
// paper, and below it every issue no row stands for, most serious first.
// Worked out from the copy of the document the window refreshes after
// editing pauses, and again whenever the document, exhibits or comments
// queries answer anew.

import { AlertTriangle, CircleCheck, Dot } from "lucide-react";
import { useMemo } from "react";
import { useComposerComments, useComposerDocument, useComposerExhibits } from "../calls";
import { filingChecks, readyToFileRows, type ChecklistRow, type FilingIssue, type IssueSeverity } from "../filing";
import type { PanelHost } from "../window/slots";
import { PanelSection, revealBlock } from "./shared";

export const readyToFileHint = "What is missing or unfinished. Whether to file is counsel’s decision.";

const severityPills: Record<IssueSeverity, { label: string; tone: string }> = {
  high: { label: "High", tone: "red" },
  medium: { label: "Medium", tone: "amber" },
  low: { label: "Low", tone: "slate" },
};

function RowIcon({ state }: { state: ChecklistRow["state"] }) {
  if (state === "ok") return <CircleCheck className="i composer-pn-ok" aria-label="Done" />;
  if (state === "warn") return <AlertTriangle className="i composer-pn-warn" aria-label="Needs attention" />;
  return <Dot className="i composer-pn-none" aria-label="Nothing to check" />;
}

export function ReadyToFilePanel({ host }: { host: PanelHost }) {
  const matterId = host.ctx.matterId;
  const documentQuery = useComposerDocument(matterId, host.documentId);
  const exhibitsQuery = useComposerExhibits(matterId, host.documentId);
  const commentsQuery = useComposerComments(matterId, host.documentId);

  const evidenceNow = documentQuery.data?.evidenceNow;
  const exhibitItems = exhibitsQuery.data?.items;
  const threads = commentsQuery.data?.items;
  const { rows, rest } = useMemo(() => {
    const exhibits = (exhibitItems ?? []).map((item) => ({ evidenceId: item.evidenceId, label: item.label, snapshot: item.snapshot }));
    const openComments = (threads ?? []).filter((thread) => thread.resolvedAt === null).length;
    const template = host.meta.docType;
    const issues = filingChecks(host.doc, { template, title: host.meta.title, caseData: host.caseData, evidenceNow: evidenceNow ?? {}, exhibits, openComments });
    return readyToFileRows(host.doc, issues, { template, format: { label: host.format.label, sourceNote: host.format.sourceNote }, exhibits, openComments });
  }, [host.doc, host.meta.docType, host.meta.title, host.caseData, host.format.label, host.format.sourceNote, evidenceNow, exhibitItems, threads]);

  const warnings = rows.filter((row) => row.state === "warn").length;
  return (
    <PanelSection title="Ready to file" count={warnings} hint={readyToFileHint}>
      <ul className="composer-pn-checklist">
        {rows.map((row) => (
          <li key={row.key}>
            <button type="button" className={"composer-pn-check is-" + row.state} title={row.hint} data-row={row.key} onClick={() => revealBlock(host.editor, row.blockId)}>
              <RowIcon state={row.state} />
              <span className="composer-pn-check-label">{row.label}</span>
              <span className="composer-pn-check-value">{row.value}</span>
            </button>
          </li>
        ))}
      </ul>
      {rest.length > 0 ? (
        <ul className="composer-pn-issues">
          {rest.map((issue) => (
            <IssueRow key={issue.key} issue={issue} onReveal={() => revealBlock(host.editor, issue.blockId)} />
          ))}
        </ul>
      ) : null}
    </PanelSection>
  );
}

function IssueRow({ issue, onReveal }: { issue: FilingIssue; onReveal: () => void }) {
  const pill = severityPills[issue.severity];
  return (
    <li>
      <button type="button" className="composer-pn-issue" title={issue.detail} data-issue={issue.key} onClick={onReveal}>
        <span className={"pill " + pill.tone}>{pill.label}</span>
        <span className="composer-pn-issue-title">{issue.title}</span>
      </button>
    </li>
  );
}
