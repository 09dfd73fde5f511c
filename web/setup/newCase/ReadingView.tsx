// A reading as it happens: the pleading's paragraphs swept through on the
// left, and on the right the board of what was found, each finding tied to
// its paragraph.

import { AlertCircle, Building2, Info, Sparkles, User } from "lucide-react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { measuredRowHeight } from "../../shell/kit";
import type { CaseFields } from "./calls";
import { normalizedName, readingClock, readingDate, type ReadingCastEntry, type ReadingClaim, type ReadingDate, type ReadingMoney, type ReadingParagraph } from "./reading";
import type { Reading } from "./useReading";

export function Hint({ text }: { text: string }) {
  return (
    <span className="form-hint" title={text} role="img" aria-label={text}>
      <Info size={13} aria-hidden />
    </span>
  );
}

export function NeedsReview() {
  return (
    <span className="pill violet">
      <Sparkles size={11} aria-hidden /> Needs review
    </span>
  );
}

function Section({ title, count, tags, children }: { title: string; count?: string; tags?: React.ReactNode; children?: React.ReactNode }) {
  return (
    <section className="reading-section">
      <h3>
        {title} {count ? <span className="muted">{count}</span> : null} {tags}
      </h3>
      {children}
    </section>
  );
}

const paragraphHeight = 44;

/** The height most of the paragraphs drawn so far have, each counted once at its latest height. */
function commonHeight() {
  const heights = new Map<number, number>();
  const counts = new Map<number, number>();
  let common = paragraphHeight;
  return {
    note(index: number, height: number) {
      const before = heights.get(index);
      if (before === height) return;
      if (before !== undefined) counts.set(before, (counts.get(before) ?? 1) - 1);
      heights.set(index, height);
      const count = (counts.get(height) ?? 0) + 1;
      counts.set(height, count);
      if (count > (counts.get(common) ?? 0)) common = height;
    },
    get: () => common,
  };
}

// A long pleading redraws only the paragraphs whose mark changed as the focus moves.
const Paragraph = memo(function Paragraph({ n, text, mark }: { n: number; text: string; mark: string }) {
  return (
    <p data-n={n} className={`reading-paragraph ${mark}`}>
      <span className="reading-n">{n}.</span> {text}
    </p>
  );
});

// A long pleading keeps only the paragraphs near the view in the page, so
// moving the focus lays out a few dozen, not all of them; the list redraws
// only when the focus or the flash moves, not at every finding on the board.
const SheetParagraphs = memo(function SheetParagraphs({
  paragraphs,
  focus,
  flash,
  sheet,
}: {
  paragraphs: ReadingParagraph[];
  focus: number | null;
  flash: number | null;
  sheet: RefObject<HTMLDivElement | null>;
}) {
  const list = useRef<HTMLDivElement>(null);
  const [margin, setMargin] = useState(0);
  useLayoutEffect(() => setMargin(list.current?.offsetTop ?? 0), [paragraphs]);
  // A paragraph not drawn yet is taken to be as tall as most of those drawn:
  // when the guess is right, drawing it moves nothing below it and leaves the
  // sheet's height as it was, so the sheet is not laid out and painted again.
  const [typical] = useState(commonHeight);
  const virtualizer = useVirtualizer({
    count: paragraphs.length,
    getScrollElement: () => sheet.current,
    estimateSize: typical.get,
    overscan: 12,
    scrollMargin: margin,
    getItemKey: (index) => paragraphs[index].n,
    measureElement: (element, entry) => {
      const height = measuredRowHeight(element, entry, paragraphHeight);
      typical.note(Number(element.getAttribute("data-index")), height);
      return height;
    },
  });
  const focusIndex = paragraphs.findIndex((paragraph) => paragraph.n === focus);

  // The focused paragraph stands at 32 % of the sheet's height.
  useEffect(() => {
    const box = sheet.current;
    if (!box || focusIndex < 0 || typeof box.scrollTo !== "function") return;
    const start = virtualizer.measurementsCache[focusIndex]?.start ?? 0;
    const reduced = typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
    box.scrollTo({ top: start - box.clientHeight * 0.32, behavior: reduced ? "auto" : "smooth" });
  }, [focusIndex, sheet, virtualizer]);

  return (
    <div ref={list} className="reading-paragraphs" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((item) => {
        const paragraph = paragraphs[item.index];
        const mark = paragraph.n === flash ? "flash" : paragraph.n === focus ? "focus" : focusIndex >= 0 && item.index < focusIndex ? "past" : "";
        return (
          <div key={item.key} ref={virtualizer.measureElement} data-index={item.index} className="reading-slot" style={{ transform: `translateY(${item.start - margin}px)` }}>
            <Paragraph n={paragraph.n} text={paragraph.text} mark={mark} />
          </div>
        );
      })}
    </div>
  );
});

// Most steps of a reading move the focus or add one finding: each section of
// the board redraws only when its own list changed, not at every tick.
const ClaimsSection = memo(function ClaimsSection({ claims }: { claims: ReadingClaim[] }) {
  const elements = claims.reduce((sum, claim) => sum + claim.elements.length, 0);
  return (
    <Section title="Claims" count={`${claims.length}${elements > 0 ? ` · ${elements} elements` : ""}`} tags={claims.some((claim) => claim.ai !== null) ? <NeedsReview /> : null}>
      {claims.map((claim) => (
        <div key={claim.key} data-key={`c:${claim.key}`} className={`reading-claim${claim.pending ? " pending" : claim.ai !== null ? " ai" : ""}`}>
          <div>
            <strong>Count {claim.number}</strong> {claim.title} {claim.pending ? <span className="pill slate">Heading</span> : null}
          </div>
          {claim.against.length > 0 ? <div className="muted">Against {claim.against.join(", ")}</div> : null}
          {claim.elements.map((element) => (
            <div key={element.title} data-key={`e:${claim.ai}:${element.title}`} className="reading-element">
              <span>{element.title}</span>{" "}
              {element.paragraphs.length > 0 ? (
                <span className="mono muted">{element.paragraphs.slice(0, 3).map((n) => `¶${n}`).join(" ")}</span>
              ) : (
                <span className="pill red">No ¶</span>
              )}
            </div>
          ))}
        </div>
      ))}
    </Section>
  );
});

const CastSection = memo(function CastSection({ cast }: { cast: ReadingCastEntry[] }) {
  return (
    <Section title="Parties and People" count={String(cast.length)} tags={cast.length > 0 ? <NeedsReview /> : null}>
      {cast.map((entry) => (
        <div key={entry.name} data-key={`w:${normalizedName(entry.name)}`} className="reading-row">
          {entry.org ? <Building2 size={14} aria-label="Organisation" /> : <User size={14} aria-label="Person" />}
          <span>{entry.name}</span>
          <span className="muted">{entry.role}</span>
        </div>
      ))}
    </Section>
  );
});

const SumsSection = memo(function SumsSection({ money }: { money: ReadingMoney[] }) {
  return (
    <Section title="Sums" count={String(money.length)} tags={<span className="pill slate">By rule</span>}>
      {money.map((sum, index) => (
        <div key={index} data-key={`m:${index}`} className="reading-row">
          <span>{sum.amount}</span>
          <span className="mono muted">¶{sum.paragraph}</span>
        </div>
      ))}
    </Section>
  );
});

/** A key per object, the same for as long as the object lives. */
function keysByIdentity<T extends object>() {
  const keys = new WeakMap<T, number>();
  let next = 0;
  return (item: T): number => {
    let key = keys.get(item);
    if (key === undefined) keys.set(item, (key = next++));
    return key;
  };
}

const DatesSection = memo(function DatesSection({ dates }: { dates: ReadingDate[] }) {
  // The dates are kept sorted, so a new one usually lands among the others: a
  // row keeps its element as dates are added before it, rather than every row
  // after the new one being made again.
  const [keyOf] = useState(keysByIdentity<ReadingDate>);
  return (
    <Section
      title="Dates"
      count={String(dates.length)}
      tags={
        <>
          {dates.length > 0 ? <NeedsReview /> : null}
          <Hint text="Dates exactly as the pleading states them. Quorva Jyx does not calculate deadlines." />
        </>
      }
    >
      {dates.map((date) => (
        <div key={keyOf(date)} data-key={`d:${date.title}`} className="reading-row">
          <span className="mono reading-when">{readingDate(date)}</span>
          <span className="grow">{date.title}</span>
          {date.paragraph !== null ? <span className="mono muted">¶{date.paragraph}</span> : null}
        </div>
      ))}
    </Section>
  );
});

export function ReadingView({ reading, fields, title }: { reading: Reading; fields: CaseFields | null; title: string | null }) {
  const { view } = reading;
  const sheet = useRef<HTMLDivElement>(null);
  const board = useRef<HTMLDivElement>(null);

  // Before the paint: the board is drawn once, already scrolled to the entry.
  useLayoutEffect(() => {
    if (view.latest === null) return;
    board.current?.querySelector<HTMLElement>(`[data-key="${CSS.escape(view.latest)}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [view.latest]);

  return (
    <div className="reading">
      <div className="reading-top">
        {reading.error ? <AlertCircle className="reading-alert" size={16} aria-hidden /> : reading.done ? null : <span className="spin" aria-hidden />}
        <span className="reading-status" role="status">
          {reading.error ? "The reading stopped" : view.status}
        </span>
        <meter className="reading-meter" min={0} max={100} value={Math.round(view.progress * 100)} aria-label="Progress" />
        <span className="mono muted">{readingClock(reading.elapsed)}</span>
      </div>
      {reading.error ? (
        <div className="reading-error" role="alert">
          <AlertCircle size={18} aria-hidden /> {reading.error}
        </div>
      ) : (
        <div className="reading-columns">
          <div className="reading-sheet" ref={sheet}>
            <div className="reading-caption">
              {fields?.court ? <div>{fields.court}</div> : null}
              {fields?.caseNumber ? <div className="mono">{fields.caseNumber}</div> : null}
              {fields && (fields.plaintiffs || fields.defendants) ? (
                <div>
                  <div>{fields.plaintiffs}</div>
                  <div>v.</div>
                  <div>{fields.defendants}</div>
                </div>
              ) : null}
              {title ? <strong>{title}</strong> : null}
            </div>
            {view.paragraphs.length === 0 ? (
              <div className="muted reading-waiting">
                <span className="spin" aria-hidden /> {view.status}
              </div>
            ) : (
              <SheetParagraphs paragraphs={view.paragraphs} focus={view.focus} flash={view.flash} sheet={sheet} />
            )}
            <div className="reading-room" aria-hidden />
          </div>
          <div className="reading-board" ref={board}>
            <ClaimsSection claims={view.claims} />
            <div className="reading-pair">
              <CastSection cast={view.cast} />
              <SumsSection money={view.money} />
            </div>
            <DatesSection dates={view.dates} />
            <Section title="Allegations" count={String(view.allegations)} tags={view.allegations > 0 ? <NeedsReview /> : null} />
          </div>
        </div>
      )}
    </div>
  );
}
