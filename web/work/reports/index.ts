// CONTEXT: web/work/reports is the case's read-outs: the reports catalogue and
// sheet, one report laid out on letter pages (ReportPages.tsx over the pure
// paginate.ts) with the service's Word, Excel and CSV files, the case export
// in numbered ZIP parts, and the audit log with its filters and CSV. The
// window shows the sheets through its parts and the report and the log as
// item windows ("report", "audit").
// Imports: web/bridge, web/model, web/shell and its kit. Other areas use only
// what this index exports.

import type { AreaEntry } from "../../shell";
import { AuditLog } from "./AuditLog";
import { ReportItem } from "./ReportItem";

export { ReportsDialog } from "./ReportsDialog";
export { ExportCaseDialog } from "./ExportCaseDialog";

export const reportsRegistry: Readonly<Record<string, AreaEntry>> = { reports: { items: { report: ReportItem, audit: AuditLog } } };
