// Fixtures of the time area's tests: entries as the service sends them and a
// stand-in bridge that answers `api_request` by "METHOD /path" and records
// every request. Never imported by the application.

import { installFakeBridge, type FakeBridge } from "../../bridge/testing";

export const matterId = "m-harrow";
export const base = `/api/v1/matters/${matterId}`;

export function wireEntry(overrides: Record<string, unknown> = {}) {
  return {
    id: "te-1",
    matterId,
    userId: "u1",
    userName: "Dana Okafor",
    userRole: "LEAD_ATTORNEY",
    day: "2026-03-02",
    startedAt: "2026-03-02T09:00:00Z",
    endedAt: "2026-03-02T10:30:00Z",
    minutes: 90,
    narrative: "Review interrogatories",
    source: "MANUAL",
    status: "DRAFT",
    billable: true,
    rateCents: 45_000,
    taskCode: "L310",
    activityCode: "A104",
    approvedAt: null,
    exportedAt: null,
    updatedAt: null,
    ...overrides,
  };
}

export interface Request {
  method: string;
  path: string;
  body: unknown;
}

type Answer = (request: Request) => unknown;

/** A bridge whose `api_request` answers from routes ("POST /time/entries", relative to the matter). */
export function timeService(routes: Record<string, unknown | Answer>): { shell: FakeBridge; requests: Request[] } {
  const requests: Request[] = [];
  const shell = installFakeBridge({
    commands: {
      api_request: (args) => {
        const request = { method: String(args.method), path: String(args.path), body: args.body };
        requests.push(request);
        const relative = request.path.startsWith(base) ? request.path.slice(base.length).split("?")[0] : request.path.split("?")[0];
        const key = `${request.method} ${relative}`;
        if (!Object.hasOwn(routes, key)) throw { status: 404, code: "not_found", message: `No route ${key}` };
        const route = routes[key];
        return typeof route === "function" ? (route as Answer)(request) : route;
      },
    },
  });
  return { shell, requests };
}
