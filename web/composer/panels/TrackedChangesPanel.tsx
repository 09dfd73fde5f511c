// "Tracked changes": one card per run of the paper's recorded revisions,
// redrawn after every editor transaction, each accepted or rejected alone or
// all at once. Every action hands the focus back to the paper.

import type { Editor } from "@tiptap/core";
import { memo, useCallback, useEffect, useRef, useState, type ReactElement } from "react";
import { trackedChangeList, trackedChangeRuns, type TrackedChange } from "../editor";
import { PanelEmpty, PanelSection, clipped, revealBlock, shortDateTime, useEditorTransactions } from "./shared";

function resolve(editor: Editor, changes: readonly TrackedChange[], accept: boolean) {
  const chain = editor.chain().focus();
  void (accept ? chain.acceptChanges(changes) : chain.rejectChanges(changes)).run();
}

/** Whether two runs draw the same card: the same text, author, time and origin. */
function sameCard(x: TrackedChange, y: TrackedChange): boolean {
  return x === y || (x.kind === y.kind && x.text === y.text && x.author === y.author && x.at === y.at && x.origin === y.origin && x.blockId === y.blockId);
}

interface DrawnCards {
  changes: readonly TrackedChange[];
  cards: readonly ReactElement[];
  editor: Editor;
  canEdit: boolean;
}

export function TrackedChangesPanel({ editor, canEdit }: { editor: Editor; canEdit: boolean }) {
  // The runs change only with the paper, never with the caret; the cards'
  // buttons act on the runs as they are when pressed, so the list may follow
  // the keystroke's frame.
  useEditorTransactions(editor, { documentOnly: true, afterFrame: true });
  // Drawn, the cards show only what a run says, so typing that moves every
  // later run redraws none; they read the runs' present positions when pressed.
  const changes = editor.isDestroyed ? [] : trackedChangeRuns(editor.state.doc);
  const positioned = useCallback(() => (editor.isDestroyed ? [] : trackedChangeList(editor.state.doc)), [editor]);
  // A long paper has more than a thousand runs: a card whose run reads as
  // before is the very element drawn before, so typing in one run redraws
  // that card alone, and only the page that holds it.
  const drawn = useRef<DrawnCards | null>(null);
  let last = drawn.current;
  // The cards hold the editor, `positioned` (made once per editor) and canEdit: a new editor or canEdit draws them anew.
  if (last === null || last.editor !== editor || last.canEdit !== canEdit) last = { changes: [], cards: [], editor, canEdit };
  if (last.changes !== changes) {
    const before = last;
    let changed = changes.length !== before.cards.length;
    const cards = changes.map((change, index) => {
      const was = before.changes[index];
      if (was !== undefined && sameCard(was, change)) return before.cards[index]!;
      changed = true;
      return (
        <ChangeCard
          key={`${change.kind}-${index}`}
          editor={editor}
          runs={positioned}
          index={index}
          kind={change.kind}
          text={change.text}
          author={change.author}
          at={change.at}
          origin={change.origin}
          blockId={change.blockId}
          canEdit={canEdit}
        />
      );
    });
    last = { ...before, changes, cards: changed ? cards : before.cards };
  }
  drawn.current = last;
  const cards = last.cards;
  const actions =
    canEdit && changes.length >= 2 ? (
      <>
        <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, positioned(), true)}>
          Accept All
        </button>
        <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, positioned(), false)}>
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
          <CardPage key={page} page={page} cards={shown ? cards.slice(from, from + cardsPerPage) : null} height={shown ? null : (heights.current.get(page) ?? Math.round(perCard * count))} />
        );
      })}
    </div>
  );
});

interface CardPageProps {
  page: number;
  /** Null for a page out of reach, which keeps its place at `height`. */
  cards: readonly ReactElement[] | null;
  height: number | null;
}

const sameElements = (a: readonly ReactElement[] | null, b: readonly ReactElement[] | null) =>
  a === b || (a !== null && b !== null && a.length === b.length && a.every((card, index) => card === b[index]));

// A page whose cards are the elements drawn before is not drawn again.
const CardPage = memo(
  function CardPage({ page, cards, height }: CardPageProps) {
    return (
      <div className="composer-pn-page" data-page={page} style={height === null ? undefined : { height: `${height}px` }}>
        {cards}
      </div>
    );
  },
  (a, b) => a.page === b.page && a.height === b.height && sameElements(a.cards, b.cards),
);

interface ChangeCardProps {
  editor: Editor;
  /** The runs with their present positions, in the cards' order. */
  runs: () => readonly TrackedChange[];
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
    const run = runs()[index];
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
