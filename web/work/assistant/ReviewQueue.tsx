// The review queue: AI suggestions waiting for a person, decided in batches,
// each decision undone from the Edit menu.

import { Check, FileText, Pause, Sparkles, X } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { modKeyLabel } from "../../bridge";
import type { Suggestion } from "../../model/assistant";
import { formatDate, type AreaContext, type ListViewProps } from "../../shell";
import {
  AreaToolbar,
  DataGrid,
  gridReading,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  Prose,
  RefreshNotice,
  useViewState,
  type GridColumn,
  type MenuItem,
} from "../../shell/kit";
import { agentLabel, citationItemKinds, kindLabel, sourceDocument, suggestionMatches, useDecideSuggestions, useReviewQueue, type Decision } from "./review";

const columns: readonly GridColumn<Suggestion>[] = [
  { key: "title", label: "Suggestion", width: "minmax(0,1fr)", render: (s) => s.title, sort: (s) => s.title },
  { key: "kind", label: "Kind", width: "130px", render: (s) => <span className="pill violet">{kindLabel(s.kind)}</span>, sort: (s) => s.kind },
  { key: "agent", label: "From", width: "150px", className: "muted", render: (s) => agentLabel(s.agent), sort: (s) => s.agent },
  { key: "held", label: "Held", width: "70px", render: (s) => (s.held ? <span className="pill amber">Held</span> : null), sort: (s) => (s.held ? 0 : 1) },
  { key: "createdAt", label: "Proposed", width: "110px", align: "right", render: (s) => formatDate(s.createdAt), sort: (s) => s.createdAt },
];

/** What the decision controls act on: "Accept" skips held suggestions, "Reject" takes them all. */
export function decisionTargets(selected: readonly Suggestion[]) {
  return { accept: selected.filter((s) => !s.held), reject: [...selected] };
}

/** The grid's menu items for the selected suggestions, for a user who may decide. */
export function reviewMenu(selected: readonly Suggestion[], decide: (targets: Suggestion[], decision: Decision) => void): MenuItem[] {
  const { accept, reject } = decisionTargets(selected);
  const many = selected.length > 1 ? ` ${selected.length}` : "";
  return [
    { label: `Accept${many}`, shortcut: `${modKeyLabel}↵`, disabled: accept.length === 0, onSelect: () => decide(accept, "accept") },
    { label: `Reject${many}`, onSelect: () => decide(reject, "reject") },
  ];
}

export function ReviewQueue({ ctx }: ListViewProps) {
  const queue = useReviewQueue(ctx.matterId);
  const queueReading = useViewState(queue);
  const decideMany = useDecideSuggestions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const mayDecide = ctx.can("suggestion.review") && !ctx.readOnly;
  const items = queue.data?.items ?? [];
  const rows = useMemo(() => items.filter((s) => suggestionMatches(filter, s)), [items, filter]);
  const visible = useMemo(() => new Set(rows.map((s) => s.id)), [rows]);
  const kept = selection.filter((id) => visible.has(id));
  useEffect(() => {
    if (kept.length !== selection.length) setSelection(kept);
  }, [kept.length, selection.length]); // eslint-disable-line react-hooks/exhaustive-deps
  const selected = rows.filter((s) => kept.includes(s.id));
  const { accept } = decisionTargets(selected);
  const decide = (targets: Suggestion[], decision: Decision) => {
    if (targets.length > 0) void decideMany(targets, decision);
  };

  useEffect(() => {
    ctx.setStatus(kept.length > 0 ? `${kept.length} selected` : queue.data ? `${queue.data.total} waiting` : "");
  }, [ctx, kept.length, queue.data]);

  const single = selected.length === 1 ? selected[0] : null;
  return (
    <div className="main">
      <AreaToolbar
        title="Review queue"
        count={queue.data?.total}
        filter={filter}
        onFilter={setFilter}
        inspector={ctx.inspector}
        onToggleInspector={ctx.toggleInspector}
      >
        {mayDecide && accept.length > 0 && (
          <>
            <button type="button" className="btn" onClick={() => decide(accept, "accept")}>
              <Check className="i" aria-hidden />
              {accept.length > 1 ? `Accept ${accept.length}` : "Accept"}
            </button>
            <button type="button" className="btn secondary" onClick={() => decide(accept, "reject")}>
              <X className="i" aria-hidden />
              Reject
            </button>
          </>
        )}
      </AreaToolbar>
      <RefreshNotice state={queueReading.state} onRetry={queueReading.retry} />
      <div className="split">
        <DataGrid<Suggestion>
          rows={rows}
          getId={(s) => s.id}
          columns={columns}
          selection={kept}
          onSelection={setSelection}
          defaultSort={{ key: "createdAt", dir: -1 }}
          label="Review queue"
          {...gridReading(queueReading.state, "Nothing waiting for review", queueReading.retry, "The review queue could not be read.")}
          onOpen={(s) => {
            const document = sourceDocument(s);
            if (document) ctx.openItem("evidence", document.id, document.label);
          }}
          menu={mayDecide ? (chosen) => reviewMenu(chosen, decide) : undefined}
        />
        {ctx.inspector &&
          (single ? (
            <SuggestionInspector ctx={ctx} suggestion={single} mayDecide={mayDecide} onDecide={(decision) => decide([single], decision)} />
          ) : (
            <Inspector>
              <div className="empty muted">{kept.length > 0 ? `${kept.length} selected` : "No selection"}</div>
            </Inspector>
          ))}
      </div>
    </div>
  );
}

export function SuggestionInspector({
  ctx,
  suggestion,
  mayDecide,
  onDecide,
}: {
  ctx: AreaContext;
  suggestion: Suggestion;
  mayDecide: boolean;
  onDecide: (decision: Decision) => void;
}) {
  const document = sourceDocument(suggestion);
  return (
    <Inspector>
      <InspectorHead
        icon={<Sparkles className="i" />}
        title={suggestion.title}
        sub={`${kindLabel(suggestion.kind)} · ${agentLabel(suggestion.agent)} agent`}
      />
      <div className="insp-pad">
        <span className="pill violet">Suggested · needs review</span>
      </div>
      {suggestion.rationale && (
        <Prose>
          <p>{suggestion.rationale}</p>
        </Prose>
      )}
      <KeyValueList
        rows={[
          ["Proposed", formatDate(suggestion.createdAt)],
          ["Held", suggestion.held ? `${formatDate(suggestion.held.at)}${suggestion.held.note ? ` · ${suggestion.held.note}` : ""}` : null],
        ]}
      />
      {document && (
        <div className="insp-pad">
          <button type="button" className="btn secondary" onClick={() => ctx.openItem("evidence", document.id, document.label)}>
            <FileText className="i" aria-hidden />
            Open Document
          </button>
        </div>
      )}
      <InspectorSection title="Sources" count={suggestion.citations.length}>
        <div className="chip-row">
          {suggestion.citations.map((citation) => {
            const kind = citationItemKinds[citation.kind];
            return (
              <button
                key={`${citation.kind}:${citation.id}`}
                type="button"
                className="chip"
                disabled={!kind}
                onClick={() => kind && ctx.openItem(kind, citation.id, citation.label)}
              >
                {citation.label}
              </button>
            );
          })}
        </div>
      </InspectorSection>
      {mayDecide && (
        <div className="insp-pad insp-buttons">
          <button type="button" className="btn" onClick={() => onDecide("accept")}>
            Accept
          </button>
          <button type="button" className="btn secondary" onClick={() => onDecide("reject")}>
            Reject
          </button>
          {suggestion.held && <Pause className="i muted" aria-label="Held" />}
        </div>
      )}
    </Inspector>
  );
}


