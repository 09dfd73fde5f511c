// The evidence grid's columns and the small cells they draw.

import { Cloud, HardDrive } from "lucide-react";
import type { EvidenceSummary } from "../../model/evidence";
import { evidenceTypeLabel, isoDayPart, privilegePill, productionStatusLabels, type Pill } from "../../shell";
import type { GridColumn } from "../../shell/kit";

export function PillLabel({ pill }: { pill: Pill }) {
  return <span className={`pill ${pill.tone}`}>{pill.label}</span>;
}

export function LocationCell({ row }: { row: Pick<EvidenceSummary, "location"> }) {
  const drive = row.location === "FIRM_DRIVE";
  const Icon = drive ? HardDrive : Cloud;
  return (
    <span className="loc">
      <Icon size={13} aria-hidden />
      {drive ? "Firm drive" : "Quorva Jyx"}
    </span>
  );
}

/** A claimed or undecided privilege shows in preference to the production status. */
export function StatusPill({ privilege, status }: { privilege: string; status: string }) {
  const pill = privilegePill(privilege) ?? productionStatusLabels[status];
  return pill ? <PillLabel pill={pill} /> : <span>{status}</span>;
}

export const evidenceColumns: readonly GridColumn<EvidenceSummary>[] = [
  { key: "code", label: "Code", width: "112px", className: "mono", render: (r) => r.code, sort: (r) => r.code },
  { key: "title", label: "Title", width: "1fr", render: (r) => r.title, sort: (r) => r.title },
  { key: "date", label: "Date", width: "104px", className: "num", render: (r) => isoDayPart(r.dateCreated), sort: (r) => r.dateCreated },
  { key: "custodian", label: "Custodian", width: "116px", render: (r) => r.custodian ?? "—", sort: (r) => r.custodian },
  { key: "type", label: "Type", width: "104px", className: "muted", render: (r) => evidenceTypeLabel(r.evidenceType), sort: (r) => r.evidenceType },
  { key: "location", label: "Location", width: "112px", render: (r) => <LocationCell row={r} />, sort: (r) => r.location },
  {
    key: "status",
    label: "Status",
    width: "132px",
    render: (r) => <StatusPill privilege={r.privilege} status={r.productionStatus} />,
    sort: (r) => r.productionStatus,
  },
];
