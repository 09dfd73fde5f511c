// The reads of the reports area: a report, the export plan and the audit log.

import { useQuery } from "@tanstack/react-query";
import { apiGet, matterPath } from "../../bridge";
import { read } from "../../model";
import { readReply } from "../../shell";
import { AuditPage, ExportPlan, Report } from "../../model/reports";
import { decodeAuditEvent, type AuditFilter, type AuditRow } from "./audit";

export function useReport(matterId: string, slug: string, enabled = true) {
  return useQuery({
    queryKey: ["reports", "report", matterId, slug],
    queryFn: async () => {
      const report = read(Report, await apiGet(matterPath(matterId, `/reports/${encodeURIComponent(slug)}`)));
      // Marks for the benchmark of laying long reports out: the reply is in.
      performance.mark("report-reply");
      return report;
    },
    enabled,
    retry: false,
  });
}

export function useExportManifest(matterId: string, enabled = true) {
  return useQuery({
    queryKey: ["reports", "export", matterId],
    queryFn: async () => read(ExportPlan, await apiGet(matterPath(matterId, "/export"))),
    enabled,
    retry: false,
  });
}

export const auditPageSize = 200;
export const auditEventCap = 5000;

/** The events read, and whether the log went on past the cap. */
export interface AuditReading {
  events: AuditRow[];
  cut: boolean;
}

/** What the audit log and its CSV say when the read stopped at the cap. */
export const auditCutText = `Only the first ${auditEventCap.toLocaleString("en-US")} events are shown. Narrow the dates, person or action to see the rest.`;

/**
 * Every page of the log up to the cap, in the order received. A failed page
 * fails the read; an empty page ends it even when it names a further cursor.
 */
export async function readAuditLog(matterId: string, filter: AuditFilter, get: (path: string) => Promise<unknown> = apiGet): Promise<AuditReading> {
  const params = new URLSearchParams({ limit: String(auditPageSize) });
  if (filter.from) params.set("from", filter.from);
  if (filter.to) params.set("to", filter.to);
  if (filter.user) params.set("user", filter.user === "ai" ? "none" : filter.user);
  if (filter.action) params.set("action", filter.action);
  const events: AuditRow[] = [];
  let cursor: string | null = null;
  do {
    const query = new URLSearchParams(params);
    if (cursor !== null) query.set("cursor", cursor);
    const page = readReply(AuditPage, await get(matterPath(matterId, `/audit?${query}`)));
    for (const event of page.items) events.push(decodeAuditEvent(event));
    cursor = page.items.length > 0 ? page.nextCursor : null;
  } while (cursor !== null && events.length < auditEventCap);
  return { events, cut: cursor !== null };
}

export function useAuditLog(matterId: string, filter: AuditFilter, enabled = true) {
  return useQuery({
    queryKey: ["reports", "audit", matterId, filter],
    queryFn: () => readAuditLog(matterId, filter),
    enabled,
    retry: false,
  });
}
