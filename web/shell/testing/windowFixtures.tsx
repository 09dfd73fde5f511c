// Fixtures of the window tests: a few matters as the web service answers
// them, an `api_request` answer that serves them by path, and a render helper
// that gives a window its own query cache and parts. Never imported by the
// application.

import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { installFakeBridge, type FakeBridge, type FakeBridgeOptions } from "../../bridge/testing";
import { noWindowParts, WindowPartsProvider, type WindowParts } from "../areas/parts";

export const harrow = {
  id: "m-harrow",
  name: "Harrow Freight v. Calder",
  caption: "Harrow Freight Systems, Inc. v. Calder Brightline Components LLC",
  court: "D. Del." as string | null,
  caseNumber: "1:24-cv-00318" as string | null,
  practiceArea: "LITIGATION",
  role: "LEAD_ATTORNEY",
  closedAt: null as string | null,
  firm: { id: "f-harrow", name: "Wexley & Rook LLP" },
  description: null,
  filedAt: "2024-03-01T00:00:00Z",
  judge: null,
  capabilities: ["evidence.upload", "count.edit", "assistant.panel", "ai.query", "composer.read"],
  standing: { closed: false },
  badges: { evidence: 31, unresolved: 0, gaps: 2, affidavits: 0, review: 4, tasks: 0, deadlines: 0 },
};

export const closedMatter = {
  ...harrow,
  id: "m-closed",
  name: "Ostrander Mills (closed)",
  caseNumber: null,
  closedAt: "2023-11-30T00:00:00Z",
  standing: { closed: true },
  role: "ATTORNEY",
};

export const me = { id: "u1", email: "dana@wexley.example", name: "Dana Okafor", mfaEnabled: false, device: { id: "d1", deviceName: "desk", platform: "windows" } };

export const evidenceRows = [
  { id: "e1", code: "HFS-0001", title: "Purchase order for conveyor bearings" },
  { id: "e2", code: "HFS-0002", title: "Inspection report" },
];

export const countRows = [
  { id: "c1", number: 1, title: "Breach of contract" },
  { id: "c3", number: 3, title: "Breach of warranty" },
];

type Route = unknown | ((args: Record<string, unknown>) => unknown);

export function summary<M extends typeof harrow>(matter: M) {
  const { id, name, caption, court, caseNumber, practiceArea, role, closedAt, firm } = matter;
  return { id, name, caption, court, caseNumber, practiceArea, role, closedAt, firm };
}

/** Routes of the demo service by "METHOD /path" (without the query); a missing one answers 404. */
export function demoRoutes(extra: Record<string, Route> = {}): Record<string, Route> {
  return {
    "GET /api/v1/me": me,
    "GET /api/v1/matters": { matters: [summary(harrow), summary(closedMatter)] },
    "GET /api/v1/firms": { items: [{ id: "f-harrow", name: "Wexley & Rook LLP", role: "MEMBER", canOpenCases: true, empty: false, practiceAreas: [] }], total: 1 },
    [`GET /api/v1/matters/${harrow.id}`]: harrow,
    [`GET /api/v1/matters/${closedMatter.id}`]: closedMatter,
    [`GET /api/v1/matters/${harrow.id}/evidence`]: { items: evidenceRows, nextCursor: null, total: evidenceRows.length },
    [`GET /api/v1/matters/${harrow.id}/counts`]: { items: countRows, total: countRows.length },
    ...extra,
  };
}

/** An `api_request` answer over routes; a route that throws rejects with what it threw. */
export function serve(routes: Record<string, Route>) {
  return (args: Record<string, unknown>) => {
    const key = `${String(args.method)} ${String(args.path).split("?")[0]}`;
    if (!Object.hasOwn(routes, key)) throw { status: 404, code: "not_found", message: "Not found." };
    const route = routes[key];
    return typeof route === "function" ? (route as (args: Record<string, unknown>) => unknown)(args) : route;
  };
}

export function installDemoShell(routes: Record<string, Route> = demoRoutes(), options: FakeBridgeOptions = {}): FakeBridge {
  return installFakeBridge({
    ...options,
    commands: { api_request: serve(routes), ...options.commands },
    ops: { "window.set_title": null, "window.title": "", "window.set_badge_count": null, "window.close": null, ...options.ops },
  });
}

export function testQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 15_000 } } });
}

export function renderWindow(ui: ReactElement, { parts = noWindowParts, client = testQueryClient() }: { parts?: WindowParts; client?: QueryClient } = {}) {
  const view = render(
    <QueryClientProvider client={client}>
      <WindowPartsProvider parts={parts}>{ui}</WindowPartsProvider>
    </QueryClientProvider>,
  );
  return { ...view, client };
}

/** A promise and its resolve/reject, for answers a test releases itself. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((done, fail) => {
    resolve = done;
    reject = fail;
  });
  return { promise, resolve, reject };
}
