// The Evidence panel: record support for the paragraph at the cursor. It
// follows the caret, asks the service 350 ms after the paragraph or the
// search text last changed, and keeps the last answer on screen while the
// next one loads (or when it fails). Each hit can be cited, footnoted, made
// an exhibit or opened; the document's exhibits close the panel. Titles,
// facts and snippets from the service are shown as text.

import type { Editor } from "@tiptap/core";
import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { memo, useEffect, useRef, useState } from "react";
import type { AreaContext } from "../../../shell";
import { performUndoable } from "../../../shell/kit";
import { insertEvidenceCite, readEvidenceSnapshot, type EvidenceSnapshot } from "../../cite";
import { addExhibit, composerPanelKeys, findEvidenceForText, removeExhibit, useComposerExhibits } from "../../calls";
import type { PanelHost } from "../../window/slots";
import { PanelEmpty, PanelSearch, PanelSection, paragraphAtCursor, useEditorTransactions } from "../shared";
import { ExhibitsPanel, mayEditExhibits } from "./ExhibitsPanel";
import { readEvidenceReply, type EvidenceHit, type EvidenceReply, type HitReasonKind } from "./reply";

export const hitReasonLabels: Record<HitReasonKind, { label: string; tone: string }> = {
  supports: { label: "Supports", tone: "green" },
  contradicts: { label: "Contradicts", tone: "red" },
  context: { label: "Context", tone: "slate" },
  words: { label: "Mentions", tone: "brand" },
};

/** How long the panel waits after the paragraph or the search text last changed. */
export const evidenceSearchDelay = 350;

/** A paragraph this long (trimmed) is searched even without a search text. */
export const evidenceParagraphMinimum = 12;

interface EvidenceAsk {
  text: string;
  query: string;
}

/** Whether an ask is sent at all: a search text, or a paragraph long enough. */
export function evidenceSearchRuns(ask: EvidenceAsk): boolean {
  return ask.query !== "" || [...ask.text].length >= evidenceParagraphMinimum;
}

/** The value, passed on only once it has stayed the same for `delay` ms. */
function useSettled<T>(value: T, key: string, delay: number): T {
  const [settled, setSettled] = useState(value);
  const latest = useRef(value);
  latest.current = value;
  useEffect(() => {
    const timer = setTimeout(() => setSettled(latest.current), delay);
    return () => clearTimeout(timer);
  }, [key, delay]);
  return settled;
}

export interface EvidenceHitCardProps {
  hit: EvidenceHit;
  /** The item's exhibit label when it is one of the document's exhibits. */
  exhibitLabel: string | null;
  citedHere: boolean;
  /** Present while inserting is allowed. */
  onInsert?: (mode: "cite" | "footnote") => void;
  onExhibit?: () => void;
  onOpen: () => void;
}

export function EvidenceHitCard({ hit, exhibitLabel, citedHere, onInsert, onExhibit, onOpen }: EvidenceHitCardProps) {
  const reason = hitReasonLabels[hit.reason.kind];
  const fact = hit.reason.fact === null ? null : hit.reason.factCode === null ? hit.reason.fact : `${hit.reason.factCode}: ${hit.reason.fact}`;
  return (
    <div className="composer-pn-card composer-pn-hit" data-hit={hit.id}>
      <div className="composer-pn-meta">
        <strong className="composer-pn-hit-code">{hit.code}</strong>
        <span className={"pill " + reason.tone}>{reason.label}</span>
        {exhibitLabel !== null ? <span className="pill slate">{`Ex. ${exhibitLabel}`}</span> : null}
        {citedHere ? <span className="pill violet">Cited here</span> : null}
      </div>
      <div className="composer-pn-hit-title">{hit.title}</div>
      {fact !== null ? <div className="composer-pn-hit-fact">{fact}</div> : null}
      {hit.snippet !== "" ? <div className="composer-pn-hit-snippet">{hit.snippet}</div> : null}
      <div className="composer-pn-buttons">
        {onInsert ? (
          <>
            <button type="button" className="btn composer-pn-small" onClick={() => onInsert("cite")}>
              Cite
            </button>
            <button type="button" className="btn secondary composer-pn-small" onClick={() => onInsert("footnote")}>
              Footnote
            </button>
          </>
        ) : null}
        {onExhibit && exhibitLabel === null ? (
          <button type="button" className="btn secondary composer-pn-small" onClick={onExhibit}>
            Exhibit
          </button>
        ) : null}
        <button type="button" className="btn secondary composer-pn-small" onClick={onOpen}>
          Open
        </button>
      </div>
    </div>
  );
}

/** An answer, and whether it was for a search text. */
type Answer = EvidenceReply & { searched: boolean };

function citedRows(cited: { evidenceId: string; snapshot: unknown }[]): { evidenceId: string; snapshot: EvidenceSnapshot | null }[] {
  return cited.map((row) => ({ evidenceId: row.evidenceId, snapshot: readEvidenceSnapshot(row.snapshot) }));
}

interface HitSectionsProps {
  editor: Editor;
  ctx: AreaContext;
  documentId: string;
  answer: Answer;
  /** The evidence ids the paragraph cites, one a line. */
  citedKey: string;
  mayInsert: boolean;
}

const HitSections = memo(function HitSections({ editor, ctx, documentId, answer, citedKey, mayInsert }: HitSectionsProps) {
  const matterId = ctx.matterId;
  const client = useQueryClient();
  const exhibits = useComposerExhibits(matterId, documentId).data?.items ?? [];
  const exhibitOf = (evidenceId: string) => exhibits.find((exhibit) => exhibit.evidenceId === evidenceId)?.label ?? null;
  const citedIds = new Set(citedKey.split("\n"));
  const refreshExhibits = () => client.invalidateQueries({ queryKey: composerPanelKeys.exhibits(matterId, documentId) });

  const card = (hit: EvidenceHit) => (
    <EvidenceHitCard
      key={hit.id}
      hit={hit}
      exhibitLabel={exhibitOf(hit.id)}
      citedHere={citedIds.has(hit.id)}
      onInsert={mayInsert ? (mode) => insertEvidenceCite(editor, { id: hit.id, snapshot: hit.snapshot }, mode, exhibitOf(hit.id)) : undefined}
      onExhibit={
        mayInsert
          ? () =>
              void performUndoable({
                label: `Made ${hit.code} an exhibit`,
                run: () => addExhibit(matterId, documentId, hit.id),
                undo: () => removeExhibit(matterId, documentId, hit.id),
                refresh: refreshExhibits,
              })
          : undefined
      }
      onOpen={() => ctx.quickLook("evidence", hit.id, hit.code)}
    />
  );

  return (
    <>
      {answer.related.length > 0 ? (
        <PanelSection title="Linked to Its Facts" count={answer.related.length} hint="Documents linked to the facts this paragraph states">
          {answer.related.map(card)}
        </PanelSection>
      ) : null}
      {answer.potential.length > 0 ? (
        <PanelSection title={answer.searched ? "Results" : "Shares Its Words"} count={answer.potential.length}>
          {answer.potential.map(card)}
        </PanelSection>
      ) : null}
    </>
  );
});

export function EvidencePanel({ host }: { host: PanelHost }) {
  const { editor, documentId, ctx } = host;
  const matterId = ctx.matterId;
  useEditorTransactions(editor);
  const paragraph = paragraphAtCursor(editor);
  const [search, setSearch] = useState("");
  const live: EvidenceAsk = { text: paragraph.text.trim(), query: search.trim() };
  const ask = useSettled(live, JSON.stringify(live), evidenceSearchDelay);
  const runs = evidenceSearchRuns(ask);
  const query = ask.query === "" ? null : ask.query;

  const answer = useQuery({
    queryKey: composerPanelKeys.evidence(matterId, documentId, ask.text, query),
    queryFn: async (): Promise<Answer> => ({ ...readEvidenceReply(await findEvidenceForText(matterId, documentId, ask.text, query)), searched: query !== null }),
    enabled: runs,
    placeholderData: keepPreviousData,
  });
  // A failed search shows nothing new: the last answer stays.
  const lastAnswer = useRef<Answer | undefined>(undefined);
  if (answer.data !== undefined) lastAnswer.current = answer.data;
  const shown = answer.data ?? lastAnswer.current;

  const mayInsert = mayEditExhibits(host);
  // The cards are drawn again only when what they show changes, not on every key.
  const citedKey = paragraph.cited.map((row) => row.evidenceId).join("\n");
  const cited = search.trim() === "" ? citedRows(paragraph.cited) : [];
  return (
    <div className="composer-pn composer-pn-evidence">
      <PanelSearch label="Search the vault" value={search} onChange={setSearch} />
      {cited.length > 0 ? (
        <PanelSection title="Cited Here" count={cited.length}>
          {cited.map((row, index) => {
            const code = row.snapshot?.code || row.evidenceId;
            return (
              <button key={`${row.evidenceId}-${index}`} type="button" className="composer-pn-link composer-pn-cited" onClick={() => ctx.quickLook("evidence", row.evidenceId, code)}>
                <strong>{code}</strong> <span>{row.snapshot?.title ?? ""}</span>
              </button>
            );
          })}
        </PanelSection>
      ) : null}
      {!runs ? (
        <PanelEmpty>No paragraph selected</PanelEmpty>
      ) : shown === undefined ? (
        answer.isError ? null : <PanelEmpty>Searching…</PanelEmpty>
      ) : shown.related.length === 0 && shown.potential.length === 0 ? (
        <PanelEmpty>Not in the record</PanelEmpty>
      ) : (
        <HitSections editor={editor} ctx={ctx} documentId={documentId} answer={shown} citedKey={citedKey} mayInsert={mayInsert} />
      )}
      <ExhibitsPanel ctx={ctx} documentId={documentId} editing={mayInsert} />
    </div>
  );
}
