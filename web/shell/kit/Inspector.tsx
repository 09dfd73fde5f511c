import type { ReactNode } from "react";

// The right-hand details pane and the parts that inspectors and item views
// are written with. Presentational only: no state, no service calls.

export function Inspector({ children, label = "Inspector" }: { children?: ReactNode; label?: string }) {
  return (
    <aside className="inspector selectable" aria-label={label}>
      {children}
    </aside>
  );
}

/**
 * Stands where the inspector would be while not exactly one row is selected.
 * It draws nothing, so the grid takes the whole width.
 */
export function EmptyInspector(_props: Record<string, unknown> = {}) {
  return null;
}

export interface InspectorHeadProps {
  icon: ReactNode;
  title: ReactNode;
  sub?: ReactNode;
}

export function InspectorHead({ icon, title, sub }: InspectorHeadProps) {
  return (
    <div className="head">
      <div className="ficon">{icon}</div>
      <div className="head-text">
        <h3>{title}</h3>
        {sub !== undefined && sub !== null ? <div className="sub">{sub}</div> : null}
      </div>
    </div>
  );
}

export type KeyValueRow = readonly [label: string, value: ReactNode];

/** Pairs whose value is null, absent or "" are left out; 0 stays. */
export function KeyValueList({ rows }: { rows: readonly KeyValueRow[] }) {
  const kept = rows.filter(([, value]) => value !== null && value !== undefined && value !== "");
  return (
    <dl className="kv">
      {kept.map(([label, value]) => (
        <div key={label} className="kv-row">
          <dt>{label}</dt>
          <dd className="ellipsis">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

export interface InspectorSectionProps {
  title: string;
  count?: number;
  children?: ReactNode;
}

export function InspectorSection({ title, count, children }: InspectorSectionProps) {
  return (
    <section className="section">
      <div className="section-title">
        <span>{title}</span>
        {count !== undefined ? <span className="pill brand">{count}</span> : null}
      </div>
      <div className="section-body">{children}</div>
    </section>
  );
}

export interface LinkRowProps {
  icon: ReactNode;
  label: ReactNode;
  detail?: ReactNode;
  onClick?: () => void;
}

export function LinkRow({ icon, label, detail, onClick }: LinkRowProps) {
  const content = (
    <>
      <span className="link-icon">{icon}</span>
      <span className="ellipsis link-label">{label}</span>
      {detail !== undefined && detail !== null ? <span className="link-detail">{detail}</span> : null}
    </>
  );
  if (!onClick) return <div className="link-row">{content}</div>;
  return (
    <div
      className="link-row clickable"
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
      {content}
    </div>
  );
}

export function Prose({ children }: { children?: ReactNode }) {
  return <div className="prose">{children}</div>;
}
