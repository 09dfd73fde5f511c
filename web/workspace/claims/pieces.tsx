// The small display pieces every claims view is drawn with. Service text is
// always handed to React as text, never as markup.

import { ListChecks, Target, Users, type LucideIcon } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import { formatDate, romanNumeral, type AreaContext, type Pill } from "../../shell";
import { InspectorHead, InspectorSection, ItemReading, KeyValueList, LinkRow, useRecordState, type RetryableReading } from "../../shell/kit";
import { claimsSeverityLabels, elementStatusLabels, elementStatusOptions, labelOf, relationLabels, wordOf } from "./labels";
import type { ElementView, GapView } from "./mappers";

/** Puts the text on the clipboard; a refusal is ignored, as there is nothing to undo. */
export function copyText(text: string): void {
  void navigator.clipboard?.writeText(text).catch(() => undefined);
}

export function LabelPill({ l }: { l: Pill }) {
  return <span className={`pill ${l.tone}`}>{l.label}</span>;
}

export function SupportMeter({ level, status }: { level: number | null; status: string }) {
  if (level === null) return <span className="muted">—</span>;
  const lit = Math.max(0, Math.min(5, Math.round(level)));
  const tone = labelOf(elementStatusLabels, status).tone;
  return (
    <span className="claims-meter" role="img" aria-label={`Support ${level} of 5`} title={`${level} of 5`}>
      {[0, 1, 2, 3, 4].map((index) => (
        <span key={index} className={index < lit ? `bar on ${tone}` : "bar"} />
      ))}
    </span>
  );
}

// The grid selects a row on mouse down; a chip inside a row keeps the press to itself.
function keepPress(event: MouseEvent) {
  event.stopPropagation();
}

export interface EvidenceChipProps {
  ctx: AreaContext;
  code: string;
  id: string;
  relation?: string | null;
}

export function EvidenceChip({ ctx, code, id, relation }: EvidenceChipProps) {
  const kind = relation === "CONTRADICTS" ? " contra" : relation === "CONTEXT" ? " context" : "";
  const label = code === "" ? "—" : code;
  return (
    <button
      type="button"
      className={`claims-chip${kind}`}
      title={relation ? `${label} · ${wordOf(relationLabels, relation)}` : label}
      onMouseDown={keepPress}
      onDoubleClick={(event) => event.stopPropagation()}
      onClick={(event) => {
        event.stopPropagation();
        ctx.openItem("evidence", id, label);
      }}
    >
      {label}
    </button>
  );
}

/** Chips that wrap; inside a grid row they stay on one line and are cut. */
export function ChipRow({ children }: { children?: ReactNode }) {
  return <span className="claims-chips">{children}</span>;
}

export function ClaimsEmpty({ icon: Icon = ListChecks, title }: { icon?: LucideIcon; title: string }) {
  return (
    <div className="empty claims-empty">
      <Icon className="i" aria-hidden />
      <div className="t">{title}</div>
    </div>
  );
}

/** A claims item until its record is there: "Opening…", or "Not found" or the failure with Try Again. */
export function ClaimsPending({ query, icon: Icon = ListChecks, failure }: { query: Omit<RetryableReading<unknown>, "data">; icon?: LucideIcon; failure: string }) {
  const { state, retry } = useRecordState(query, null);
  return <ItemReading state={state} onRetry={retry} failure={failure} icon={<Icon className="i" aria-hidden />} loading={<ClaimsEmpty icon={Icon} title="Opening…" />} className="claims-empty" />;
}

export interface WitnessLinkRowProps {
  ctx: AreaContext;
  id: string;
  name: string;
  detail?: ReactNode;
}

export function WitnessLinkRow({ ctx, id, name, detail }: WitnessLinkRowProps) {
  return <LinkRow icon={<Users className="i" />} label={name} detail={detail} onClick={() => ctx.openItem("witness", id, name)} />;
}

export function InlineSelect({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: string;
  options: readonly { value: string; label: string }[];
  onChange: (value: string) => void;
}) {
  return (
    <select className="input claims-inline-select" aria-label={label} value={value} onChange={(event) => onChange(event.target.value)}>
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

function sourceWord(source: string): string {
  if (source === "PLEADING") return "Pleading";
  if (source === "ATTORNEY") return "Attorney";
  return "AI suggested";
}

export interface ElementPanelProps {
  ctx: AreaContext;
  el: ElementView;
  gaps: readonly GapView[];
  witnesses: readonly { id: string; name: string; detail?: string | null }[];
  onAssess?: () => void;
  onStatus?: (status: string) => void;
}

export function ElementPanel({ ctx, el, gaps, witnesses, onAssess, onStatus }: ElementPanelProps) {
  const status = labelOf(elementStatusLabels, el.status);
  return (
    <>
      <InspectorHead
        icon={<Target className="i" />}
        title={el.title}
        sub={`Count ${romanNumeral(el.countNumber)} · Element ${el.ordinal}`}
      />
      {onAssess ? (
        <div className="claims-actions">
          <div className="grow" />
          <button type="button" className="btn secondary" onClick={onAssess}>
            Assess
          </button>
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Must show", <span title={el.statement}>{el.statement}</span>],
          [
            "Assessment",
            onStatus ? (
              <InlineSelect label="Assessment" value={el.status} options={elementStatusOptions} onChange={onStatus} />
            ) : (
              <LabelPill l={status} />
            ),
          ],
          ["Support", <SupportMeter level={el.supportLevel} status={el.status} />],
          ["Source", sourceWord(el.source)],
          [
            "Confirmed",
            el.confirmedBy ? (
              `${el.confirmedBy} · ${formatDate(el.confirmedAt)}`
            ) : (
              <span className="pill amber">Not confirmed</span>
            ),
          ],
          ["Allegations", el.allegationCount],
          ["Facts", el.factCount],
          ["Evidence", el.evidenceCount],
        ]}
      />
      <InspectorSection title="Attorney assessment">
        {el.attorneyAssessment ? (
          <>
            <div className="claims-statement">{el.attorneyAssessment}</div>
            {el.assessedBy ? (
              <div className="claims-meta">
                {el.assessedBy} · {formatDate(el.assessedAt)}
              </div>
            ) : null}
          </>
        ) : (
          <div className="muted claims-pad">Not assessed</div>
        )}
      </InspectorSection>
      <InspectorSection title="Gaps" count={gaps.length}>
        {gaps.length === 0 ? (
          <div className="muted claims-pad">None open</div>
        ) : (
          gaps.map((gap) => (
            <LinkRow key={gap.id} icon={<Target className="i" />} label={gap.title} detail={labelOf(claimsSeverityLabels, gap.severity).label} />
          ))
        )}
      </InspectorSection>
      {el.aiAnalysis || el.aiSuggestedStatus ? (
        <section className="section">
          <div className="section-title">
            <span>AI suggestion</span>
            <span className="pill violet">Needs review</span>
          </div>
          <div className="claims-ai">
            <div className="claims-ai-head">
              {el.aiSuggestedStatus ? `Suggests: ${labelOf(elementStatusLabels, el.aiSuggestedStatus).label}` : "Analysis"}
            </div>
            {el.aiAnalysis ? <div>{el.aiAnalysis}</div> : null}
          </div>
        </section>
      ) : null}
      <InspectorSection title="Witnesses" count={witnesses.length}>
        {witnesses.length === 0 ? (
          <div className="muted">None linked</div>
        ) : (
          witnesses.map((w) => <WitnessLinkRow key={w.id} ctx={ctx} id={w.id} name={w.name} detail={w.detail ?? undefined} />)
        )}
      </InspectorSection>
    </>
  );
}
