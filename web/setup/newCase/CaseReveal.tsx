// "Your Case": what the read pleading says must be proved, the gaps found by
// rule and the sums, from the reading's `look`. Missing parts read as zeros
// and empty lists.

import { AlertTriangle, Check } from "lucide-react";
import type { ReadInSide } from "../../model/newMatter";
import type { CaseFields } from "./calls";
import { readingClock } from "./reading";
import { Hint, NeedsReview } from "./ReadingView";

type Data = Record<string, unknown>;
const asData = (value: unknown): Data => (typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Data) : {});
const asList = (value: unknown): Data[] => (Array.isArray(value) ? value.map(asData) : []);
const asCount = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const asText = (value: unknown): string => (typeof value === "string" ? value : typeof value === "number" ? String(value) : "");

export function CaseReveal({ fields, side, look, took }: { fields: CaseFields; side: ReadInSide | null; look: unknown; took: number }) {
  const data = asData(look);
  const stats = asData(data.stats);
  const sought = data.sought === null || data.sought === undefined ? null : asData(data.sought);
  const claims = asList(data.claims);
  const gaps = asList(data.look);
  const money = asList(data.money);
  const plaintiff = (side ?? "PLAINTIFF") === "PLAINTIFF";
  const figures: [string, string][] = [
    [String(asCount(stats.claims)), asCount(stats.claims) === 1 ? "Claim" : "Claims"],
    [String(asCount(stats.elements)), "Elements"],
    [String(asCount(stats.people)), "People and Companies"],
    [String(asCount(stats.dates)), "Dates"],
    [String(asCount(stats.allegations)), "Allegations"],
    sought ? [asText(sought.amount), `Sought · ¶${asText(sought.paragraph)}`] : [String(asCount(stats.paragraphs)), "Paragraphs"],
  ];
  const where = [fields.caseNumber, fields.court].filter((part) => part.trim() !== "").join(" · ");
  return (
    <div className="reveal">
      <header className="reveal-head">
        <h1 className="newcase-heading">{fields.name}</h1>
        {where ? <span className="muted">{where}</span> : null}
        <span className="pill slate">Read in {readingClock(took)}</span>
      </header>
      <div className="reveal-figures">
        {figures.map(([value, label]) => (
          <div key={label} className="reveal-figure">
            <strong>{value}</strong>
            <span className="muted">{label}</span>
          </div>
        ))}
      </div>
      <div className="reveal-panels">
        <section className="reveal-panel">
          <h3>
            {plaintiff ? "What You Must Prove" : "What They Must Prove"} <NeedsReview />
            <Hint text="Each claim's elements as the reading found them, with the paragraphs that plead them. Backed by evidence: 0 until documents are added and read." />
          </h3>
          {claims.length === 0 ? <p className="muted">No claims found</p> : null}
          {claims.map((claim, index) => {
            const elements = asList(claim.elements);
            const pleaded = elements.filter((element) => Array.isArray(element.paragraphs) && element.paragraphs.length > 0).length;
            const against = Array.isArray(claim.against) ? claim.against.filter((name): name is string => typeof name === "string") : [];
            return (
              <div key={index} className="reveal-claim">
                <div>
                  <strong>Count {asText(claim.number)}</strong> {asText(claim.title)}
                </div>
                <div className="muted">
                  Pleaded {pleaded}/{elements.length} · Evidence 0
                </div>
                <div className="reveal-bar">
                  <span style={{ width: `${elements.length > 0 ? (pleaded / elements.length) * 100 : 0}%` }} />
                </div>
                {against.length > 0 ? <div className="muted">Against {against.join(", ")}</div> : null}
              </div>
            );
          })}
        </section>
        <div className="reveal-side">
          <section className="reveal-panel">
            <h3>
              {plaintiff ? "Gaps in the Pleading" : "Where It’s Thin"} <span className="pill slate">By rule</span>
              <Hint text="Found by rule from the pleading's own text: elements no paragraph pleads, allegations on information and belief, damages elements with no figure. Whether any of it matters is for the attorney." />
            </h3>
            {gaps.length === 0 ? (
              <p className="muted">
                <Check size={14} className="reveal-ok" aria-hidden /> Nothing flagged
              </p>
            ) : null}
            {gaps.map((gap, index) => (
              <div key={index} className="reveal-gap">
                <AlertTriangle size={14} className={gap.tone === "red" ? "reveal-red" : "reveal-amber"} aria-hidden />
                <span>
                  {asText(gap.title)} {asText(gap.detail) !== "" ? <Hint text={asText(gap.detail)} /> : null}
                </span>
                <span className="muted">{asText(gap.where)}</span>
              </div>
            ))}
          </section>
          <section className="reveal-panel reveal-sums">
            <h3>
              Sums <span className="pill slate">By rule</span>
            </h3>
            {money.length === 0 ? <p className="muted">None stated</p> : null}
            {money.map((sum, index) => (
              <div key={index} className={sought && sought.amount === sum.amount && sought.paragraph === sum.paragraph ? "reading-row hl" : "reading-row"}>
                <span>{asText(sum.amount)}</span>
                <span className="mono muted">¶{asText(sum.paragraph)}</span>
              </div>
            ))}
          </section>
        </div>
      </div>
    </div>
  );
}
