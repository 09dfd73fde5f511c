// The first tab of a case: the matter's head facts, the strip of figures and
// the panels of counts, readiness, activity, deadlines, tasks, gaps, what
// waits for counsel and the drafts.

import { useQuery } from "@tanstack/react-query";
import { CalendarDays, ChevronRight, Info, ListChecks } from "lucide-react";
import { useRef, type ReactNode } from "react";
import type { AreaContext, ListViewProps } from "../../shell";
import { formatDate, formatDateTime, formatWholeMoney, itemTarget, matterQuery, openTarget, readInAllowed, readInRequest, roleLabels, romanCount, useStore } from "../../shell";
import type { MatterDetail } from "../../model/matters";
import { bandForRatio, completenessBand, type Band, type DashboardView } from "./dashboard";
import { useDashboard } from "./useDashboard";

const partialTip = "The server doesn't serve the case dashboard yet. Built from the other reads; some figures are missing.";

const statusSegments = [
  ["SUPPORTED", "Supported", "green"],
  ["PARTIALLY_SUPPORTED", "Partly supported", "amber"],
  ["ATTORNEY_REVIEW", "Attorney review", "brand"],
  ["EVIDENCE_NEEDED", "Evidence needed", "strong"],
  ["CONTRADICTED", "Contradicted", "red"],
] as const;

const metricAreas: Readonly<Record<string, string>> = {
  evidence: "facts",
  witnesses: "witnesses",
  disclosure: "disclosures",
  damages: "damages",
  referenced: "pleadings",
  authentication: "evidence",
};

/** The ring's centre: "—" without a ratio, else the rounded percentage. */
export function percentText(ratio: number | null | undefined): string {
  return ratio == null ? "—" : `${Math.round(ratio * 100)}%`;
}

/** "evidence.upload" reads "Evidence upload"; "ai.summary_run" reads "AI summary run". */
export function readableAction(action: string): string {
  const text = action.replace(/^ai\./i, "AI ").replace(/[._]/g, " ");
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function OverviewArea({ ctx }: ListViewProps) {
  const matter = useQuery(matterQuery(ctx.matterId));
  const dash = useDashboard(matter.data);
  if (!matter.data) return <div className="ov-page muted">Loading…</div>;
  return <OverviewDashboard detail={matter.data} dash={dash.data ?? null} ctx={ctx} />;
}

export function OverviewDashboard({ detail, dash, ctx }: { detail: MatterDetail; dash: DashboardView | null; ctx: AreaContext }) {
  const allowed = useStore(readInAllowed);
  const panels = useRef<Record<string, HTMLElement | null>>({});
  const flash = (id: string) => {
    const panel = panels.current[id];
    if (!panel) return;
    panel.scrollIntoView({ behavior: "smooth", block: "nearest" });
    panel.classList.remove("flash");
    void panel.offsetWidth;
    panel.classList.add("flash");
  };
  const panelRef = (id: string) => (element: HTMLElement | null) => {
    panels.current[id] = element;
  };
  const can = (capability: string) => ctx.can(capability);

  return (
    <div className="ov-page">
      <OverviewHead detail={detail} dash={dash} readIn={allowed && detail.badges.evidence === 0} />
      {!dash ? (
        <div className="muted">Loading…</div>
      ) : (
        <>
          <FigureStrip dash={dash} ctx={ctx} onFlash={flash} />
          <div className="ov-columns">
            <div className="ov-col">
              {dash.counts && <CountsPanel dash={dash} ctx={ctx} />}
              {dash.readiness && dash.readiness.metrics.length > 0 && (
                <OverviewPanel id="metrics" title="Where the record stands" tip="Completeness, category by category.">
                  {dash.readiness.metrics.map((metric) => (
                    <OverviewRow key={metric.key} className="ov-metric" onClick={() => ctx.openArea(metricAreas[metric.key] ?? "overview")}>
                      <span>{metric.label}</span>
                      <span className="ov-meter">
                        <span className={`ov-fill band-${completenessBand(metric.ratio)}`} style={{ width: `${Math.min(1, metric.ratio ?? 0) * 100}%` }} />
                      </span>
                      <span className="ov-num">
                        {metric.numerator} of {metric.denominator}
                      </span>
                      <span className="ov-num">{percentText(metric.ratio)}</span>
                    </OverviewRow>
                  ))}
                </OverviewPanel>
              )}
              <OverviewPanel
                id="activity"
                title="Recent activity"
                tip="From the audit log."
                onTitle={can("audit.read") ? () => ctx.openItem("audit", "log", "Audit Log") : undefined}
                right={
                  <span className="ov-spark">
                    <ActivitySparkline values={dash.activity.days} />
                    <span className="muted">{dash.activity.total} in 14 days</span>
                  </span>
                }
              >
                {dash.activity.recent.length === 0 ? (
                  <OverviewEmpty>Nothing recorded</OverviewEmpty>
                ) : (
                  dash.activity.recent.map((row) => (
                    <OverviewRow
                      key={row.id}
                      className="ov-activity"
                      onClick={
                        row.link
                          ? () => ctx.openItem(row.link!.kind, row.link!.id, row.link!.label)
                          : can("audit.read")
                            ? () => ctx.openItem("audit", "log", "Audit Log")
                            : undefined
                      }
                    >
                      <span className="ov-line">
                        <b>{row.actorLabel}</b> <span className="muted">{readableAction(row.action)}</span>
                        {row.entityLabel ? ` · ${row.entityLabel}` : ""}
                      </span>
                      <span className="muted ov-num">{formatDateTime(row.at)}</span>
                    </OverviewRow>
                  ))
                )}
              </OverviewPanel>
            </div>
            <div className="ov-col">
              <DeadlinesPanel dash={dash} ctx={ctx} panelRef={panelRef("deadlines")} />
              <TasksPanel dash={dash} ctx={ctx} panelRef={panelRef("tasks")} />
              {dash.gaps && <GapsPanel dash={dash} ctx={ctx} />}
              <WaitingPanel dash={dash} ctx={ctx} />
              {dash.drafting && (can("composer.read") || can("composer.review")) && (
                <OverviewPanel id="drafting" title="Drafting" onTitle={() => ctx.openArea("composer")}>
                  {dash.drafting.length === 0 ? (
                    <OverviewEmpty>Nothing drafted</OverviewEmpty>
                  ) : (
                    dash.drafting.map((draft) => (
                      <OverviewRow key={draft.id} className="ov-draft" onClick={() => openTarget(ctx, itemTarget("document", draft), draft.title)}>
                        <span className="ov-line">{draft.title}</span>
                        {draft.status === "ATTORNEY_REVIEW" ? <span className="pill amber sm">In review</span> : <span />}
                        <span className="muted ov-num">{formatDate(draft.updatedAt)}</span>
                      </OverviewRow>
                    ))
                  )}
                </OverviewPanel>
              )}
            </div>
          </div>
        </>
      )}
    </div>
  );
}

function OverviewHead({ detail, dash, readIn }: { detail: MatterDetail; dash: DashboardView | null; readIn: boolean }) {
  const facts: Array<[string, string]> = [];
  if (dash?.client) facts.push(["Client", dash.client]);
  facts.push(["Court", detail.court || "—"]);
  facts.push(["Case no.", detail.caseNumber || "—"]);
  facts.push(["Judge", detail.judge || "—"]);
  facts.push(["Filed", filedText(detail.filedAt)]);
  if (dash?.juryDemand != null) facts.push(["Jury", dash.juryDemand ? "Demanded" : "Not demanded"]);
  if (dash?.lead) facts.push(["Lead", dash.lead]);
  return (
    <header className="ov-head">
      <div className="ov-head-left">
        <h1>{detail.name}</h1>
        <div className="muted">{detail.caption}</div>
        <dl className="ov-facts">
          {facts.map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      </div>
      <div className="ov-head-right">
        <span className="pill brand">{roleLabels[detail.role] ?? detail.role}</span>
        {detail.closedAt && <span className="pill amber">Closed {formatDate(detail.closedAt)}</span>}
        {dash?.partial && (
          <span className="pill slate" title={partialTip}>
            Partial
          </span>
        )}
        {readIn && (
          <button type="button" className="btn" onClick={() => readInRequest.set("choose")}>
            Read In a Pleading
          </button>
        )}
      </div>
    </header>
  );
}

/** "<date> · day <n>" since the filing, or "—". */
export function filedText(filedAt: string | null, now = Date.now()): string {
  if (!filedAt) return "—";
  const at = Date.parse(filedAt);
  if (Number.isNaN(at)) return "—";
  return `${formatDate(filedAt)} · day ${Math.floor((now - at) / 86_400_000)}`;
}

function FigureStrip({ dash, ctx, onFlash }: { dash: DashboardView; ctx: AreaContext; onFlash: (id: string) => void }) {
  const r = dash.readiness;
  const gaps = dash.gaps;
  const highPlus = gaps ? (gaps.bySeverity.CRITICAL ?? 0) + (gaps.bySeverity.HIGH ?? 0) : 0;
  const soon = dash.deadlines.overdue + dash.deadlines.thisWeek;
  return (
    <div className="ov-strip">
      {r && (
        <OverviewCell
          label="Record completeness"
          className="ov-ring-cell"
          tip="How much of the work is done, across the categories below. Not a measure of how strong the case is."
          value={<CompletenessRing ratio={r.ratio} band={r.band as Band} />}
          onClick={() => ctx.openArea("counts")}
        />
      )}
      {r && (
        <OverviewCell
          label="Elements"
          tip="Elements counsel has recorded as supported, of all pleaded."
          value={`${r.elements.supported}/${r.elements.total}`}
          sub={r.elements.contradicted > 0 ? <span className="red">{r.elements.contradicted} contradicted</span> : "supported"}
          onClick={() => ctx.openArea("counts")}
        />
      )}
      {r && (
        <OverviewCell
          label="Facts"
          tip="Facts with documents: facts linked to at least one supporting or corroborating document. Allegations don't count."
          value={`${r.facts.supported}/${r.facts.total}`}
          sub={`${r.facts.total - r.facts.supported} without`}
          onClick={() => ctx.openArea("facts")}
        />
      )}
      {gaps && (
        <OverviewCell
          label="Gaps"
          value={String(gaps.open)}
          tone={highPlus > 0 ? "red" : undefined}
          sub={`${highPlus} high+`}
          onClick={() => ctx.openArea("gaps")}
        />
      )}
      <OverviewCell
        label="Deadlines"
        value={String(soon > 0 ? soon : dash.deadlines.open)}
        tone={dash.deadlines.overdue > 0 ? "red" : undefined}
        sub={
          dash.partial
            ? `${dash.deadlines.open} open`
            : dash.deadlines.overdue > 0
              ? `${dash.deadlines.overdue} overdue`
              : `${dash.deadlines.thisWeek} this week`
        }
        onClick={() => onFlash("deadlines")}
      />
      <OverviewCell
        label="Tasks"
        value={String(dash.tasks.open)}
        sub={dash.partial ? undefined : `${dash.tasks.done} done`}
        onClick={() => onFlash("tasks")}
      />
      <OverviewCell
        label="For counsel"
        tip="Flags, privilege calls, unconfirmed testimony drafts and AI suggestions."
        value={String(dash.waiting.total)}
        tone={dash.waiting.total > 0 ? "amber" : undefined}
        sub={<span className="violet">{dash.review.pending} AI review</span>}
        onClick={() => ctx.openArea(ctx.can("ai.query") ? "review" : "issues")}
      />
      {dash.money && (
        <OverviewCell
          label="Damages"
          tip="Sum of the recorded items. Documented: items with evidence and a visible calculation."
          value={formatWholeMoney(dash.money.claimed, dash.money.currency)}
          sub={`${formatWholeMoney(dash.money.documented, dash.money.currency)} documented`}
          onClick={() => ctx.openArea("damages")}
        />
      )}
    </div>
  );
}

function CountsPanel({ dash, ctx }: { dash: DashboardView; ctx: AreaContext }) {
  const counts = dash.counts ?? [];
  return (
    <OverviewPanel
      id="counts"
      title="Counts"
      tip="Element status as counsel recorded it. Completeness, not strength."
      onTitle={() => ctx.openArea("counts")}
      right={
        <span className="ov-legend">
          {statusSegments.slice(0, 4).map(([key, label, tone]) => (
            <span key={key}>
              <i className={`ov-dot seg-${tone}`} aria-hidden />
              {label}
            </span>
          ))}
        </span>
      }
    >
      <div className="ov-row ov-count ov-count-head" role="row">
        <span>Count</span>
        <span className="ov-bar-col">Elements</span>
        <span>Supported</span>
        <span>Facts</span>
        <span>Evidence</span>
        <span>Witnesses</span>
        <span title="Open gaps for missing evidence or an unsupported allegation">Missing</span>
      </div>
      {counts.length === 0 ? (
        <OverviewEmpty>No counts</OverviewEmpty>
      ) : (
        counts.map((count) => {
          const contradicted = count.statuses.CONTRADICTED ?? 0;
          const name = `Count ${romanCount(count.number)}`;
          return (
            <OverviewRow key={count.id} className="ov-count" onClick={() => openTarget(ctx, itemTarget("count", count), `${name} · ${count.title}`)}>
              <span className="ov-line">
                <i className={`ov-dot band-${count.band}`} aria-hidden /> <b>{name}</b> <span className="ov-cut">{count.title}</span>
                {contradicted > 0 && <span className="pill red sm">{contradicted} contradicted</span>}
              </span>
              <span className="ov-bar-col">
                <ElementStatusBar count={count} />
              </span>
              <span className="ov-num">
                {count.elementsSupported} of {count.elementCount}
              </span>
              <span className="ov-num">{count.factCount}</span>
              <span className="ov-num">{count.evidenceCount}</span>
              <span className="ov-num">
                {count.unconfirmedTestimony > 0 && (
                  <span className="pill violet sm" title={`${count.unconfirmedTestimony} AI-drafted expected testimony: needs review`}>
                    {count.unconfirmedTestimony}
                  </span>
                )}
                {count.witnessCount}
              </span>
              <span className={count.missingEvidence > 0 ? "ov-num amber" : "ov-num faint"}>{count.missingEvidence}</span>
            </OverviewRow>
          );
        })
      )}
    </OverviewPanel>
  );
}

function DeadlinesPanel({ dash, ctx, panelRef }: { dash: DashboardView; ctx: AreaContext; panelRef: (el: HTMLElement | null) => void }) {
  const { deadlines } = dash;
  const soonLimit = Date.parse(dash.today) + 7 * 86_400_000;
  return (
    <OverviewPanel id="deadlines" title="Deadlines" panelRef={panelRef} right={dash.partial ? null : <span className="muted">{deadlines.open} open</span>}>
      {deadlines.upcoming.length === 0 ? (
        <OverviewEmpty>{dash.partial ? `${deadlines.open} open` : "None open"}</OverviewEmpty>
      ) : (
        deadlines.upcoming.map((row) => {
          const soon = !row.overdue && Date.parse(row.dueAt) <= soonLimit;
          return (
            <OverviewRow key={row.id} className="ov-deadline" onClick={row.about ? () => ctx.openItem(row.about!.kind, row.about!.id, row.about!.label) : undefined}>
              <CalendarDays className={row.overdue ? "i red" : "i"} aria-hidden />
              <span className="ov-line">
                <span className="ov-cut" title={row.title}>
                  {row.title}
                </span>
                <small className={row.overdue ? "red" : soon ? "amber" : "muted"}>{formatDate(row.dueAt)}</small>
              </span>
              <span>
                {!row.confirmed && <span className="pill amber sm">Needs confirming</span>}
                {row.overdue && <span className="pill red sm">Overdue</span>}
              </span>
            </OverviewRow>
          );
        })
      )}
    </OverviewPanel>
  );
}

function TasksPanel({ dash, ctx, panelRef }: { dash: DashboardView; ctx: AreaContext; panelRef: (el: HTMLElement | null) => void }) {
  const { tasks } = dash;
  return (
    <OverviewPanel id="tasks" title="Open tasks" panelRef={panelRef} right={dash.partial ? null : <span className="muted">{tasks.done} done</span>}>
      {tasks.next.length === 0 ? (
        <OverviewEmpty>{dash.partial ? `${tasks.open} open` : "Nothing open"}</OverviewEmpty>
      ) : (
        tasks.next.map((task) => (
          <OverviewRow key={task.id} className="ov-task" onClick={task.about ? () => ctx.openItem(task.about!.kind, task.about!.id, task.about!.label) : undefined}>
            <ListChecks className="i" aria-hidden />
            <span className="ov-line" title={task.deadline ? `Toward: ${task.deadline}` : undefined}>
              {task.title}
              <small className="muted ov-sub">{[task.assignee, task.dueAt ? formatDate(task.dueAt) : null].filter(Boolean).join(" · ")}</small>
            </span>
          </OverviewRow>
        ))
      )}
    </OverviewPanel>
  );
}

const severityPills = [
  ["CRITICAL", "Critical", "red"],
  ["HIGH", "High", "red"],
  ["MEDIUM", "Medium", "amber"],
  ["LOW", "Low", "slate"],
] as const;

function GapsPanel({ dash, ctx }: { dash: DashboardView; ctx: AreaContext }) {
  const gaps = dash.gaps!;
  return (
    <OverviewPanel
      id="gaps"
      title="Gaps"
      onTitle={() => ctx.openArea("gaps")}
      right={
        <span className="ov-pills">
          {severityPills
            .filter(([key]) => (gaps.bySeverity[key] ?? 0) > 0)
            .map(([key, label, tone]) => (
              <span key={key} className={`pill ${tone} sm`}>
                {gaps.bySeverity[key]} {label}
              </span>
            ))}
        </span>
      }
    >
      {gaps.top.length === 0 ? (
        <OverviewEmpty>No open gaps</OverviewEmpty>
      ) : (
        gaps.top.map((gap) => (
          <OverviewRow key={gap.id} className="ov-gap" onClick={() => ctx.openArea("gaps")}>
            <i
              className={`ov-dot ${gap.severity === "LOW" ? "seg-strong" : gap.severity === "MEDIUM" ? "seg-amber" : "seg-red"}`}
              title={gap.severity}
              aria-hidden
            />
            <span className="ov-line">
              {gap.title}
              {gap.aiGenerated && (
                <span className="pill violet sm" title="Raised by AI">
                  AI
                </span>
              )}
            </span>
            <span className="muted">{gap.countNumber != null ? `Count ${romanCount(gap.countNumber)}` : ""}</span>
          </OverviewRow>
        ))
      )}
    </OverviewPanel>
  );
}

/** "TIMELINE" reads "Timeline": the agent's name with only its first letter capital. */
function agentName(agent: string): string {
  const text = agent.replace(/_/g, " ").toLowerCase();
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function WaitingPanel({ dash, ctx }: { dash: DashboardView; ctx: AreaContext }) {
  const { waiting, review } = dash;
  return (
    <OverviewPanel
      id="waiting"
      title="Waiting on counsel"
      tip="Determinations only an attorney can make."
      right={<span className="ov-big">{waiting.total}</span>}
    >
      {!dash.partial && (
        <>
          <OverviewRow className="ov-wait" onClick={() => ctx.openArea("issues")}>
            <span>Open flags</span>
            <span className="ov-num">{waiting.flags}</span>
          </OverviewRow>
          <OverviewRow className="ov-wait" onClick={() => ctx.openArea("evidence")}>
            <span>Privilege calls</span>
            <span className="ov-num">{waiting.privilege}</span>
          </OverviewRow>
          <OverviewRow className="ov-wait" onClick={() => ctx.openArea("witnesses")}>
            <span>Unconfirmed testimony drafts</span>
            <span className="ov-num">{waiting.testimony}</span>
          </OverviewRow>
        </>
      )}
      {ctx.can("ai.query") && (
        <>
          <OverviewRow className="ov-wait" onClick={() => ctx.openArea("review")}>
            <span>AI suggestions</span>
            <span className="pill violet sm">{review.pending} needs review</span>
          </OverviewRow>
          {review.oldest.map((row) => (
            <OverviewRow key={row.id} className="ov-wait" onClick={() => ctx.openArea("review")}>
              <span className="ov-line">
                <i className="ov-dot seg-violet" aria-hidden /> {row.title}
              </span>
              <span className="muted">{agentName(row.agent)}</span>
            </OverviewRow>
          ))}
        </>
      )}
    </OverviewPanel>
  );
}

export function OverviewPanel(props: {
  id: string;
  title: string;
  tip?: string;
  right?: ReactNode;
  onTitle?: () => void;
  panelRef?: (element: HTMLElement | null) => void;
  children: ReactNode;
}) {
  return (
    <section className="ov-panel" id={`ov-${props.id}`} ref={props.panelRef} aria-label={props.title}>
      <div className="ov-panel-head">
        {props.onTitle ? (
          <button type="button" className="ov-title link" onClick={props.onTitle}>
            {props.title} <ChevronRight className="i" aria-hidden />
          </button>
        ) : (
          <span className="ov-title">{props.title}</span>
        )}
        {props.tip && <InfoTip text={props.tip} />}
        <span className="ov-right">{props.right}</span>
      </div>
      <div className="ov-rows">{props.children}</div>
    </section>
  );
}

export function OverviewRow({ onClick, className, children }: { onClick?: () => void; className?: string; children: ReactNode }) {
  const classes = `ov-row${className ? ` ${className}` : ""}${onClick ? " clickable" : ""}`;
  return onClick ? (
    <div
      className={classes}
      role="button"
      tabIndex={0}
      onClick={onClick}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onClick();
        }
      }}
    >
      {children}
    </div>
  ) : (
    <div className={classes}>{children}</div>
  );
}

export function OverviewCell(props: {
  label: string;
  tip?: string;
  value: ReactNode;
  sub?: ReactNode;
  tone?: "red" | "amber";
  className?: string;
  onClick: () => void;
}) {
  return (
    <button type="button" className={`ov-cell${props.className ? ` ${props.className}` : ""}`} onClick={props.onClick}>
      <span className="ov-cell-label">
        {props.label}
        {props.tip && <InfoTip text={props.tip} />}
      </span>
      <span className={`ov-cell-value${props.tone ? ` ${props.tone}` : ""}`}>{props.value}</span>
      {props.sub != null && <span className="ov-cell-sub">{props.sub}</span>}
    </button>
  );
}

export function OverviewEmpty({ children }: { children: ReactNode }) {
  return <div className="ov-empty muted">{children}</div>;
}

export function InfoTip({ text }: { text: string }) {
  return (
    <span className="ov-tip" title={text} aria-label={text} role="img">
      <Info className="i" aria-hidden />
    </span>
  );
}

export function CompletenessRing({ ratio, band, size = 64 }: { ratio: number | null; band: Band; size?: number }) {
  const stroke = size < 56 ? 4 : 6;
  const radius = (size - stroke) / 2;
  const circumference = 2 * Math.PI * radius;
  const share = Math.min(1, Math.max(0, ratio ?? 0));
  return (
    <svg className="ov-ring" width={size} height={size} viewBox={`0 0 ${size} ${size}`} role="img" aria-label={percentText(ratio)}>
      <circle cx={size / 2} cy={size / 2} r={radius} fill="none" className="ov-ring-track" strokeWidth={stroke} />
      {share > 0 && (
        <circle
          cx={size / 2}
          cy={size / 2}
          r={radius}
          fill="none"
          className={`ov-ring-arc band-${band ?? bandForRatio(ratio)}`}
          strokeWidth={stroke}
          strokeLinecap="round"
          strokeDasharray={`${share * circumference} ${circumference}`}
          transform={`rotate(-90 ${size / 2} ${size / 2})`}
        />
      )}
      <text x="50%" y="50%" dominantBaseline="central" textAnchor="middle" fontSize={size < 56 ? 12 : 15}>
        {percentText(ratio)}
      </text>
    </svg>
  );
}

/** The points of the sparkline: x over 120 pixels, y from 22 up by 20. */
export function sparklinePoints(values: readonly number[]): string {
  const largest = Math.max(1, ...values);
  const step = 120 / Math.max(1, values.length - 1);
  const round = (n: number) => Math.round(n * 10) / 10;
  return values.map((value, index) => `${round(index * step)},${round(22 - (value / largest) * 20)}`).join(" ");
}

export function ActivitySparkline({ values }: { values: readonly number[] }) {
  return (
    <svg className="ov-sparkline" width={120} height={24} viewBox="0 0 120 24" aria-hidden>
      <polyline points={sparklinePoints(values)} fill="none" strokeWidth={1.5} strokeLinejoin="round" />
    </svg>
  );
}

export function ElementStatusBar({ count }: { count: { statuses: Partial<Record<string, number>> } }) {
  const parts = statusSegments.map(([key, label, tone]) => ({ key, label, tone, n: count.statuses[key] ?? 0 })).filter((part) => part.n > 0);
  return (
    <span className="ov-statusbar" title={parts.map((part) => `${part.label}: ${part.n}`).join("\n") || undefined}>
      {parts.map((part) => (
        <i key={part.key} className={`seg-${part.tone}`} style={{ flexGrow: part.n }} aria-hidden />
      ))}
    </span>
  );
}


