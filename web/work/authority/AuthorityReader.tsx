// One decision as a reader: its opinions on a page with the star pages of the
// printed report, find within the opinion, a passage saved from a selection,
// and its details beside the page.

import { ChevronDown, ChevronUp, FolderPlus } from "lucide-react";
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { formatDate, NewWindowButton, type ItemViewProps } from "../../shell";
import { Inspector, ItemReading, viewState } from "../../shell/kit";
import { AuthorityButtons, AuthorityDetails } from "./AuthorityDetails";
import { useAuthority, type AuthorityDetail, type Opinion, type Paragraph } from "./data";
import { SaveToFolderDialog, type Passage } from "./dialogs";
import { opinionLabel } from "./labels";
import { authorityAccess } from "./permissions";
import { Marked } from "./pieces";
import { findMatches, findPieces, pageAtQuote, starPageRuns, stepFind } from "./text";

/** How long a paragraph reached by find stays lit. */
export const flashMs = 1400;
const passageMin = 3;
const passageMax = 5000;

// A paragraph is drawn again only when its own text, the find text or its state changes, so
// stepping through the matches of a long opinion redraws two paragraphs, not all of them.
const OpinionParagraph = memo(function OpinionParagraph({ paragraph, index, find, on, flash }: { paragraph: Paragraph; index: number; find: string; on: boolean; flash: boolean }) {
  return (
    <p data-para={index} className={["authority-para", on ? "on" : "", flash ? "flash" : ""].filter(Boolean).join(" ")}>
      <ParagraphText paragraph={paragraph} find={find} />
    </p>
  );
});

function ParagraphText({ paragraph, find }: { paragraph: Paragraph; find: string }) {
  return (
    <>
      {starPageRuns(paragraph).map((run, index) =>
        run.kind === "page" ? (
          <span key={index} className="authority-star" title={`Page ${run.label} begins here`}>
            *{run.label}
          </span>
        ) : (
          <Marked key={index} pieces={findPieces(run.text, find)} className="authority-find" />
        ),
      )}
    </>
  );
}

interface Offer {
  x: number;
  y: number;
  passage: Passage;
}

function OpinionPage({
  decision,
  opinion,
  find,
  current,
  flash,
  pageRef,
}: {
  decision: AuthorityDetail;
  opinion: Opinion | null;
  find: string;
  current: number | null;
  flash: number | null;
  pageRef: React.RefObject<HTMLDivElement | null>;
}) {
  return (
    <article className="authority-paper" ref={pageRef}>
      <header className="authority-caption">
        <div className="authority-court">{decision.court}</div>
        <h1>{decision.title}</h1>
        {decision.fullTitle ? <div className="authority-fulltitle">{decision.fullTitle}</div> : null}
        <div className="authority-citeline">
          {decision.citation ?? ""}
          {" · "}No. {decision.docketNumber ?? "—"}
          {" · "}Decided {formatDate(decision.decidedAt)}
        </div>
      </header>
      {opinion ? (
        <>
          <div className="authority-opinion-label">{opinionLabel(opinion)}</div>
          {opinion.paragraphs.map((paragraph, index) => (
            <OpinionParagraph key={index} paragraph={paragraph} index={index} find={find} on={index === current} flash={index === flash} />
          ))}
        </>
      ) : (
        <p className="muted">No opinion text for this decision.</p>
      )}
    </article>
  );
}

export default function AuthorityReader({ ctx, id, mode }: ItemViewProps) {
  const read = useAuthority(ctx.matterId, id);
  const decision = read.data && read.data.id === id ? read.data : null;
  const access = authorityAccess(ctx);
  const compact = mode === "compact";
  const [opinionIndex, setOpinionIndex] = useState(0);
  const [find, setFind] = useState("");
  const [position, setPosition] = useState<number | null>(null);
  const [flash, setFlash] = useState<number | null>(null);
  const [offer, setOffer] = useState<Offer | null>(null);
  const [saving, setSaving] = useState<Passage | null>(null);
  const pageRef = useRef<HTMLDivElement | null>(null);
  const scrollRef = useRef<HTMLDivElement | null>(null);

  const opinions = decision?.opinions ?? [];
  const opinion = opinions[Math.min(opinionIndex, opinions.length - 1)] ?? null;
  const paragraphs = useMemo(() => opinion?.paragraphs ?? [], [opinion]);
  const matches = useMemo(() => findMatches(paragraphs, find), [paragraphs, find]);
  const current = position === null ? null : (matches[position] ?? null);

  // A new find text or opinion starts the count again.
  useEffect(() => {
    setPosition(null);
    setOffer(null);
  }, [find, opinionIndex]);

  useEffect(() => {
    if (flash === null) return;
    const timer = setTimeout(() => setFlash(null), flashMs);
    return () => clearTimeout(timer);
  }, [flash]);

  const step = (direction: 1 | -1) => {
    const next = stepFind(position, matches.length, direction);
    setPosition(next);
    if (next === null) return;
    const index = matches[next];
    setFlash(null);
    requestAnimationFrame(() => setFlash(index));
    pageRef.current?.querySelector(`[data-para="${index}"]`)?.scrollIntoView?.({ block: "center", behavior: "smooth" });
  };

  const lookAtSelection = () => {
    if (compact || !access.folders || !opinion || !decision) return;
    const selection = window.getSelection();
    const text = (selection?.toString() ?? "").replace(/\s+/g, " ").trim();
    if (!selection || selection.rangeCount === 0 || text.length < passageMin) {
      setOffer(null);
      return;
    }
    const range = selection.getRangeAt(0);
    const start = range.startContainer instanceof Element ? range.startContainer : range.startContainer.parentElement;
    const paragraphElement = start?.closest("[data-para]");
    if (!paragraphElement || !pageRef.current?.contains(paragraphElement)) {
      setOffer(null);
      return;
    }
    const index = Number(paragraphElement.getAttribute("data-para"));
    const box = range.getBoundingClientRect();
    const scroller = scrollRef.current;
    const frame = scroller?.getBoundingClientRect();
    const x = box.left + box.width / 2 - (frame?.left ?? 0) + (scroller?.scrollLeft ?? 0);
    const y = box.top - (frame?.top ?? 0) + (scroller?.scrollTop ?? 0) - 8;
    const quote = text.slice(0, passageMax);
    setOffer({ x, y, passage: { opinionId: opinion.id, paragraph: index, text: quote, page: pageAtQuote(decision, paragraphs, index, quote) } });
  };

  useLayoutEffect(() => setOffer(null), [opinion]);

  if (!decision) return <ItemReading state={viewState({ data: undefined, error: read.error, isFetching: read.isFetching })} onRetry={() => void read.refetch()} failure="Can’t open this decision" />;

  const onFindKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    step(event.shiftKey ? -1 : 1);
  };

  return (
    <div className="main authority-reader">
      <div className="toolbar" role="toolbar" aria-label={decision.title}>
        <h2 className="h ellipsis">
          <i>{decision.title}</i>
        </h2>
        <div className="grow" />
        {compact ? null : (
          <>
            <label className="field authority-find-field">
              <input type="text" placeholder="Find in opinion" aria-label="Find in opinion" spellCheck={false} value={find} onChange={(event) => setFind(event.target.value)} onKeyDown={onFindKey} />
            </label>
            {find !== "" ? <span className="muted authority-count">{matches.length > 0 ? `${(position ?? 0) + 1} of ${matches.length}` : "Not found"}</span> : null}
            <button type="button" className="icon-btn" aria-label="Previous match" title="Previous match" disabled={matches.length === 0} onClick={() => step(-1)}>
              <ChevronUp className="i" aria-hidden />
            </button>
            <button type="button" className="icon-btn" aria-label="Next match" title="Next match" disabled={matches.length === 0} onClick={() => step(1)}>
              <ChevronDown className="i" aria-hidden />
            </button>
          </>
        )}
        {mode === "tab" ? <NewWindowButton ctx={ctx} kind="authority" id={decision.id} title={decision.title} /> : null}
      </div>
      {opinions.length > 1 ? (
        <div className="subtabs" role="tablist" aria-label="Opinions">
          {opinions.map((entry, index) => (
            <button key={entry.id} type="button" role="tab" aria-selected={entry === opinion} className={entry === opinion ? "on" : undefined} onClick={() => setOpinionIndex(index)}>
              {opinionLabel(entry)}
            </button>
          ))}
        </div>
      ) : null}
      <div className="split">
        <div
          className="authority-page-scroll"
          ref={scrollRef}
          onScroll={() => setOffer(null)}
          onMouseUp={() => setTimeout(lookAtSelection, 0)}
          onKeyUp={(event) => {
            if (event.shiftKey) lookAtSelection();
          }}
        >
          <OpinionPage decision={decision} opinion={opinion} find={find} current={current} flash={flash} pageRef={pageRef} />
          {offer ? (
            <button
              type="button"
              className="btn authority-offer"
              style={{ left: offer.x, top: offer.y }}
              onMouseDown={(event) => event.preventDefault()}
              onMouseUp={(event) => event.stopPropagation()}
              onClick={() => {
                window.getSelection()?.removeAllRanges();
                setSaving(offer.passage);
                setOffer(null);
              }}
            >
              <FolderPlus className="i" aria-hidden />
              Save passage to folder…
            </button>
          ) : null}
        </div>
        {compact ? null : (
          <Inspector label="Details">
            <AuthorityDetails decision={decision} ctx={ctx} actions={<AuthorityButtons ctx={ctx} decision={decision} />} />
          </Inspector>
        )}
      </div>
      {saving ? <SaveToFolderDialog ctx={ctx} decision={decision} passage={saving} onClose={() => setSaving(null)} /> : null}
    </div>
  );
}
