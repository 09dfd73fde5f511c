// Fixtures of the authority area's tests: records as the service sends them
// and a stand-in bridge that answers `api_request` by "METHOD /path" (relative
// to the matter) and records every request. Never imported by the application.

import { installFakeBridge, type FakeBridge } from "../../bridge/testing";

export const matterId = "m-harrow";
export const base = `/api/v1/matters/${matterId}`;

export function wireSummary(overrides: Record<string, unknown> = {}) {
  return {
    id: "auth-1",
    type: "CASE",
    title: "Hollis v. Brandt Tooling Co.",
    shortTitle: "Hollis",
    courtId: "colo",
    court: "Colo.",
    state: "CO",
    decidedAt: "2019-05-13T00:00:00Z",
    citation: "2019 CO 41 (Colo. 2019)",
    fullCitation: "Hollis v. Brandt Tooling Co., 2019 CO 41 (Colo. 2019)",
    precedential: "Published",
    standing: { weight: "controlling", label: "Binding", detail: "Binds the court." },
    citationCount: 12,
    ...overrides,
  };
}

export function wireDetail(overrides: Record<string, unknown> = {}) {
  return {
    ...wireSummary(),
    fullTitle: "Ada Hollis v. Brandt Tooling Company",
    docketNumber: "18SC204",
    judges: "Márquez, Boatright",
    disposition: "Affirmed",
    syllabus: null,
    citations: [{ volume: "441", reporter: "P.3d", page: "402" }],
    opinions: [
      {
        id: "op-1",
        kind: "020lead",
        author: "Márquez",
        perCuriam: false,
        paragraphs: [
          { t: "The seller shipped the bearings with a certificate.", p: [[0, "402"]] },
          { t: "A certificate of conformance is an affirmation of fact.", p: [[30, "403"]] },
          { t: "We affirm the judgment of the court of appeals." },
        ],
      },
    ],
    citing: [],
    citingTotal: 0,
    cites: [],
    parentheticals: [],
    treatment: [],
    saved: [],
    usedIn: [],
    dataAsOf: "2026-01-02T00:00:00Z",
    ...overrides,
  };
}

export function wireFolder(overrides: Record<string, unknown> = {}) {
  return {
    id: "fold-1",
    name: "Warranty and notice",
    visibility: "TEAM",
    createdBy: "Jordan Lee",
    createdAt: "2026-01-01T10:00:00Z",
    updatedAt: "2026-01-03T10:00:00Z",
    itemCount: 0,
    ...overrides,
  };
}

export function wireItem(overrides: Record<string, unknown> = {}) {
  return {
    id: "fi-1",
    kind: "AUTHORITY",
    authorityId: "auth-1",
    title: "Hollis v. Brandt Tooling Co.",
    citation: "2019 CO 41",
    paragraph: null,
    page: null,
    text: null,
    note: null,
    query: null,
    createdBy: "Jordan Lee",
    createdAt: "2026-01-02T10:00:00Z",
    ...overrides,
  };
}

export interface Request {
  method: string;
  path: string;
  body: unknown;
}

type Answer = (request: Request) => unknown;

/** A bridge whose `api_request` answers from routes ("POST /authority/folders"). */
export function authorityService(routes: Record<string, unknown | Answer>): { shell: FakeBridge; requests: Request[] } {
  const requests: Request[] = [];
  const shell = installFakeBridge({
    commands: {
      api_request: (args) => {
        const request = { method: String(args.method), path: String(args.path), body: args.body };
        requests.push(request);
        const path = request.path.startsWith(base) ? request.path.slice(base.length) : request.path;
        const key = `${request.method} ${path.split("?")[0]}`;
        if (!Object.hasOwn(routes, key)) throw { status: 404, code: "not_found", message: `No route ${key}` };
        const route = routes[key];
        return typeof route === "function" ? (route as Answer)(request) : route;
      },
    },
  });
  return { shell, requests };
}
