// "Tracked changes": one card per run of the paper's recorded revisions,
// redrawn after every editor transaction, each accepted or rejected alone or
// all at once. Every action hands the focus back to the paper.

import type { Editor } from "@tiptap/core";
import { memo, useEffect, useMemo, useRef, useState, type ReactElement, type RefObject } from "react";
import { trackedChangeList, type TrackedChange } from "../editor";
import { PanelEmpty, PanelSection, clipped, revealBlock, shortDateTime, useEditorTransactions } from "./shared";

function resolve(editor: Editor, changes: readonly TrackedChange[], accept: boolean) {
  const chain = editor.chain().focus();
  void (accept ? chain.acceptChanges(changes) : chain.rejectChanges(changes)).run();
}

/** Whether two lists of runs draw the same cards: the same text, author, time and origin in the same order. */
function sameCards(a: readonly TrackedChange[], b: readonly TrackedChange[]): boolean {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index++) {
    const x = a[index];
    const y = b[index];
    if (x.kind !== y.kind || x.text !== y.text || x.author !== y.author || x.at !== y.at || x.origin !== y.origin || x.blockId !== y.blockId) return false;
  }
  return true;
}

export function TrackedChangesPanel({ editor, canEdit }: { editor: Editor; canEdit: boolean }) {
  // The runs change only with the paper, never with the caret.
  useEditorTransactions(editor, { documentOnly: true });
  const changes = editor.isDestroyed ? [] : trackedChangeList(editor.state.doc);
  // The cards read the runs' present positions when pressed; drawn, they show
  // only what a run says, so typing that moves every later run redraws none.
  const latest = useRef(changes);
  latest.current = changes;
  // A long paper has more than a thousand runs: while they read as before,
  // the cards are the same elements and the list is not gone through again.
  const drawn = useRef<{ changes: readonly TrackedChange[]; version: number }>({ changes, version: 0 });
  if (!sameCards(drawn.current.changes, changes)) drawn.current = { changes, version: drawn.current.version + 1 };
  const version = drawn.current.version;
  const cards = useMemo(
    () =>
      drawn.current.changes.map((change, index) => (
        <ChangeCard
          key={`${change.kind}-${index}`}
          editor={editor}
          runs={latest}
          index={index}
          kind={change.kind}
          text={change.text}
          author={change.author}
          at={change.at}
          origin={change.origin}
          blockId={change.blockId}
          canEdit={canEdit}
        />
      )),
    // The version stands for the cards' contents.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [version, editor, canEdit],
  );
  const actions =
    canEdit && changes.length >= 2 ? (
      <>
        <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, latest.current, true)}>
          Accept All
        </button>
        <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, latest.current, false)}>
          Reject All
        </button>
      </>
    ) : null;
  return (
    <PanelSection title="Tracked changes" count={changes.length} actions={actions}>
      {changes.length === 0 ? <PanelEmpty>None</PanelEmpty> : null}
      {cards.length > 0 ? <ChangeCardPages cards={cards} /> : null}
    </PanelSection>
  );
}

// The cards are drawn a page at a time, and only the pages near what the
// panel's scrolling shows: more than a thousand drawn cards made every
// keystroke in the paper wait for the web view. A page out of reach keeps
// its place at the height it last had (at first, an estimate), so the panel
// scrolls as if every card were there; where the web view cannot tell what
// is in view, every page is drawn.
const cardsPerPage = 40;
const estimatedCardHeight = 90;
const reach = "1200px 0px";

function scrollingParent(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent !== null; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === "auto" || overflowY === "scroll") return parent;
  }
  return null;
}

const ChangeCardPages = memo(function ChangeCardPages({ cards }: { cards: readonly ReactElement[] }) {
  const pages = Math.ceil(cards.length / cardsPerPage);
  const observable = typeof IntersectionObserver !== "undefined";
  const [near, setNear] = useState<ReadonlySet<number>>(() => new Set([0, 1]));
  const heights = useRef(new Map<number, number>());
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const element = box.current;
    if (!observable || element === null) return;
    const observer = new IntersectionObserver(
      (entries) => {
        const changed = entries.map((entry) => ({ page: Number((entry.target as HTMLElement).dataset.page), inReach: entry.isIntersecting, height: entry.boundingClientRect.height }));
        setNear((before) => {
          let next: Set<number> | null = null;
          for (const { page, inReach, height } of changed) {
            if (inReach === before.has(page)) continue;
            next ??= new Set(before);
            if (inReach) {
              next.add(page);
            } else {
              heights.current.set(page, height);
              next.delete(page);
            }
          }
          return next ?? before;
        });
      },
      { root: scrollingParent(element), rootMargin: reach },
    );
    for (const page of element.children) observer.observe(page);
    return () => observer.disconnect();
  }, [observable, pages]);

  const measured = [...heights.current.entries()].filter(([page]) => page < pages - 1);
  const perCard = measured.length > 0 ? measured.reduce((sum, [, height]) => sum + height, 0) / (measured.length * cardsPerPage) : estimatedCardHeight;
  return (
    <div className="composer-pn-pages" ref={box}>
      {Array.from({ length: pages }, (_, page) => {
        const from = page * cardsPerPage;
        const shown = !observable || near.has(page);
        const count = Math.min(cardsPerPage, cards.length - from);
        return (
          <div
            key={page}
            className="composer-pn-page"
            data-page={page}
            style={shown ? undefined : { height: `${heights.current.get(page) ?? Math.round(perCard * count)}px` }}
          >
            {shown ? cards.slice(from, from + cardsPerPage) : null}
          </div>
        );
      })}
    </div>
  );
});

interface ChangeCardProps {
  editor: Editor;
  runs: RefObject<TrackedChange[]>;
  index: number;
  kind: TrackedChange["kind"];
  text: string;
  author: string;
  at: string | null;
  origin: string;
  blockId: string | null;
  canEdit: boolean;
}

const ChangeCard = memo(function ChangeCard({ editor, runs, index, kind, text, author, at, origin, blockId, canEdit }: ChangeCardProps) {
  const verb = kind === "insertion" ? "Added" : "Deleted";
  const press = (accept: boolean) => {
    const run = runs.current[index];
    if (run) resolve(editor, [run], accept);
  };
  return (
    <div className={"composer-pn-card composer-pn-change " + kind}>
      <button type="button" className="composer-pn-link composer-pn-change-text" onClick={() => revealBlock(editor, blockId)}>
        {`${verb} “${clipped(text, 90)}”`}
      </button>
      <div className="composer-pn-meta">
        <span>{author}</span>
        <span>{shortDateTime(at)}</span>
        {origin === "AI" ? <span className="pill violet">Quorva Jyx · Needs review</span> : null}
      </div>
      {canEdit ? (
        <div className="composer-pn-buttons">
          <button type="button" className="btn secondary composer-pn-small" onClick={() => press(true)}>
            Accept
          </button>
          <button type="button" className="btn secondary composer-pn-small" onClick={() => press(false)}>
            Reject
          </button>
        </div>
      ) : null}
    </div>
  );
});
