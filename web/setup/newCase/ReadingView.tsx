// A reading as it happens: the pleading's paragraphs swept through on the
// left, and on the right the board of what was found, each finding tied to
// its paragraph.

import { AlertCircle, Building2, Info, Sparkles, User } from "lucide-react";
import { memo, useEffect, useRef } from "react";
import type { CaseFields } from "./calls";
import { readingClock, readingDate, type ReadingParagraph } from "./reading";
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

// A long pleading redraws only the paragraphs whose mark changed as the focus moves.
const Paragraph = memo(function Paragraph({ n, text, mark }: { n: number; text: string; mark: string }) {
  return (
    <p data-n={n} className={`reading-paragraph ${mark}`}>
      <span className="reading-n">{n}.</span> {text}
    </p>
  );
});

// The sheet's paragraphs change only when the focus or the flash moves, not at every finding on the board.
const SheetParagraphs = memo(function SheetParagraphs({ paragraphs, focus, flash }: { paragraphs: ReadingParagraph[]; focus: number | null; flash: number | null }) {
  const focusIndex = paragraphs.findIndex((paragraph) => paragraph.n === focus);
  return (
    <>
      {paragraphs.map((paragraph, index) => {
        const mark = paragraph.n === flash ? "flash" : paragraph.n === focus ? "focus" : focusIndex >= 0 && index < focusIndex ? "past" : "";
        return <Paragraph key={paragraph.n} n={paragraph.n} text={paragraph.text} mark={mark} />;
      })}
    </>
  );
});

export function ReadingView({ reading, fields, title }: { reading: Reading; fields: CaseFields | null; title: string | null }) {
  const { view } = reading;
  const sheet = useRef<HTMLDivElement>(null);
  const board = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const box = sheet.current;
    const target = view.focus === null ? null : box?.querySelector<HTMLElement>(`[data-n="${view.focus}"]`);
    if (!box || !target || typeof box.scrollTo !== "function") return;
    const reduced = typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
    box.scrollTo({ top: target.offsetTop - box.clientHeight * 0.32, behavior: reduced ? "auto" : "smooth" });
  }, [view.focus]);
  useEffect(() => {
    if (view.latest === null) return;
    board.current?.querySelector<HTMLElement>(`[data-key="${CSS.escape(view.latest)}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [view.latest]);

  const elements = view.claims.reduce((sum, claim) => sum + claim.elements.length, 0);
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
              <SheetParagraphs paragraphs={view.paragraphs} focus={view.focus} flash={view.flash} />
            )}
            <div className="reading-room" aria-hidden />
          </div>
          <div className="reading-board" ref={board}>
            <Section
              title="Claims"
              count={`${view.claims.length}${elements > 0 ? ` · ${elements} elements` : ""}`}
              tags={view.claims.some((claim) => claim.ai !== null) ? <NeedsReview /> : null}
            >
              {view.claims.map((claim) => (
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
            <div className="reading-pair">
              <Section title="Parties and People" count={String(view.cast.length)} tags={view.cast.length > 0 ? <NeedsReview /> : null}>
                {view.cast.map((entry) => (
                  <div key={entry.name} className="reading-row">
                    {entry.org ? <Building2 size={14} aria-label="Organisation" /> : <User size={14} aria-label="Person" />}
                    <span>{entry.name}</span>
                    <span className="muted">{entry.role}</span>
                  </div>
                ))}
              </Section>
              <Section title="Sums" count={String(view.money.length)} tags={<span className="pill slate">By rule</span>}>
                {view.money.map((sum, index) => (
                  <div key={index} data-key={`m:${index}`} className="reading-row">
                    <span>{sum.amount}</span>
                    <span className="mono muted">¶{sum.paragraph}</span>
                  </div>
                ))}
              </Section>
            </div>
            <Section
              title="Dates"
              count={String(view.dates.length)}
              tags={
                <>
                  {view.dates.length > 0 ? <NeedsReview /> : null}
                  <Hint text="Dates exactly as the pleading states them. Quorva Jyx does not calculate deadlines." />
                </>
              }
            >
              {view.dates.map((date, index) => (
                <div key={`${date.title}-${index}`} data-key={`d:${date.title}`} className="reading-row">
                  <span className="mono reading-when">{readingDate(date)}</span>
                  <span className="grow">{date.title}</span>
                  {date.paragraph !== null ? <span className="mono muted">¶{date.paragraph}</span> : null}
                </div>
              ))}
            </Section>
            <Section title="Allegations" count={String(view.allegations)} tags={view.allegations > 0 ? <NeedsReview /> : null} />
          </div>
        </div>
      )}
    </div>
  );
}
