import { describe, expect, it } from "vitest";
import { fillPath, matchRoute, methodsFor, routeList, routes, validateParams, withQuery } from "./routes";

// Every call the contract lists, group by group, as its tables write them.
// Paths without a leading "/api/v1" follow "/api/v1/matters/{matterId}".
const contract: Record<string, readonly string[]> = {
  "metadata, tokens, devices, user": [
    "GET /api/v1/meta",
    "POST /api/v1/auth/token",
    "POST /api/v1/auth/refresh",
    "POST /api/v1/auth/revoke",
    "GET /api/v1/me",
    "GET /api/v1/devices",
    "DELETE /api/v1/devices/{deviceId}",
    "DELETE /api/v1/devices",
  ],
  matters: ["GET /api/v1/matters", "GET /api/v1/matters/{matterId}"],
  evidence: [
    "GET /evidence",
    "GET /evidence/{evidenceId}",
    "PATCH /evidence/{evidenceId}",
    "POST /evidence/{evidenceId}/flag",
    "DELETE /evidence/{evidenceId}/flag",
    "POST /evidence/{evidenceId}/annotations",
    "DELETE /evidence/{evidenceId}/annotations/{annotationId}",
    "GET /evidence/{evidenceId}/download",
    "GET /evidence/{evidenceId}/preview",
    "POST /evidence/{evidenceId}/fingerprint-mismatch",
    "POST /evidence/{evidenceId}/upload-request",
  ],
  "counts, elements, gaps": [
    "GET /counts",
    "GET /counts/{countNumber}",
    "PATCH /counts/{countNumber}",
    "GET /elements",
    "PATCH /elements/{elementId}",
    "GET /gaps",
    "POST /gaps",
    "PATCH /gaps/{gapId}",
    "DELETE /gaps/{gapId}",
  ],
  "facts, issues, contradictions": [
    "GET /facts",
    "GET /facts/{factId}",
    "POST /facts",
    "PATCH /facts/{factId}",
    "DELETE /facts/{factId}",
    "POST /facts/{factId}/evidence",
    "DELETE /facts/{factId}/evidence/{linkId}",
    "POST /facts/{factId}/witnesses",
    "DELETE /facts/{factId}/witnesses/{linkId}",
    "GET /issues",
    "GET /issues/{issueId}",
    "POST /issues",
    "PATCH /issues/{issueId}",
    "DELETE /issues/{issueId}",
    "GET /contradictions",
    "GET /contradictions/{contradictionId}",
    "PATCH /contradictions/{contradictionId}",
  ],
  "people, witnesses, affidavits": [
    "GET /witnesses",
    "GET /witnesses/{witnessId}",
    "POST /witnesses",
    "PATCH /witnesses/{witnessId}",
    "DELETE /witnesses/{witnessId}",
    "POST /witnesses/{witnessId}/designate",
    "PUT /witnesses/{witnessId}/outline",
    "PUT /witnesses/{witnessId}/interview-notes",
    "POST /witnesses/{witnessId}/questions",
    "PATCH /witnesses/{witnessId}/questions/{questionId}",
    "DELETE /witnesses/{witnessId}/questions/{questionId}",
    "POST /witnesses/{witnessId}/expected",
    "DELETE /witnesses/{witnessId}/expected/{itemId}",
    "POST /witnesses/{witnessId}/expected/{itemId}/status",
    "GET /people",
    "GET /people/{personId}",
    "POST /people",
    "PATCH /people/{personId}",
    "DELETE /people/{personId}",
    "POST /people/{personId}/resolve",
    "POST /people/{personId}/merge",
    "GET /affidavits",
    "GET /affidavits/{affidavitId}",
    "POST /affidavits/{affidavitId}/review",
  ],
  "uploads, firm-drive registration": [
    "POST /uploads",
    "PUT /uploads/{uploadId}",
    "GET /uploads/{uploadId}",
    "POST /uploads/{uploadId}/complete",
    "POST /evidence/register",
  ],
  "timeline, transactions, damages, graph": [
    "GET /timeline",
    "POST /timeline",
    "PATCH /timeline/{eventId}",
    "DELETE /timeline/{eventId}",
    "GET /transactions",
    "GET /transactions/{transactionId}",
    "POST /transactions",
    "PATCH /transactions/{transactionId}",
    "DELETE /transactions/{transactionId}",
    "GET /damages",
    "GET /damages/{damageId}",
    "POST /damages",
    "PATCH /damages/{damageId}",
    "DELETE /damages/{damageId}",
    "POST /damages/{damageId}/inputs",
    "PATCH /damages/{damageId}/inputs/{ordinal}",
    "DELETE /damages/{damageId}/inputs/{ordinal}",
    "POST /damages/{damageId}/approve",
    "GET /graph",
  ],
  "time and billing": [
    "GET /time/entries",
    "GET /time/entries/{entryId}",
    "POST /time/entries",
    "PATCH /time/entries/{entryId}",
    "DELETE /time/entries/{entryId}",
    "POST /time/days/{day}/approve",
    "POST /time/days/{day}/unapprove",
    "GET /time/timer",
    "POST /time/timer/start",
    "POST /time/timer/stop",
    "GET /time/people",
    "GET /time/expenses",
    "POST /time/expenses",
    "PATCH /time/expenses/{expenseId}",
    "DELETE /time/expenses/{expenseId}",
    "GET /time/rates",
    "POST /time/rates",
    "PATCH /time/rates/{rateId}",
    "DELETE /time/rates/{rateId}",
    "GET /time/ledes",
    "POST /time/ping",
  ],
  "reports, export, audit log": ["GET /reports/{slug}", "GET /export", "GET /export/parts/{part}", "GET /audit"],
  "discovery requests, disclosures": [
    "GET /requests",
    "GET /requests/{requestId}",
    "POST /requests",
    "PATCH /requests/{requestId}",
    "DELETE /requests/{requestId}",
    "POST /requests/{requestId}/items",
    "PATCH /requests/{requestId}/items/{itemId}",
    "DELETE /requests/{requestId}/items/{itemId}",
    "GET /disclosures",
    "POST /disclosures/{setId}/people",
    "POST /disclosures/{setId}/documents",
    "DELETE /disclosures/{setId}/people/{rowId}",
    "DELETE /disclosures/{setId}/documents/{rowId}",
  ],
  "productions, pleadings": [
    "GET /productions",
    "GET /productions/{productionId}",
    "POST /productions",
    "DELETE /productions/{productionId}",
    "POST /productions/{productionId}/items",
    "PATCH /productions/{productionId}/items/{itemId}",
    "DELETE /productions/{productionId}/items/{itemId}",
    "PATCH /productions/{productionId}/privilege-log/{entryId}",
    "POST /productions/{productionId}/stamp",
    "POST /productions/{productionId}/produce",
    "GET /productions/{productionId}/download",
    "GET /pleadings",
    "GET /pleadings/{pleadingId}",
    "GET /pleadings/matrix",
    "GET /pleadings/responses",
    "PUT /pleadings/{pleadingId}/paragraphs/{paragraphId}/response",
    "DELETE /pleadings/{pleadingId}/paragraphs/{paragraphId}/response",
    "POST /pleadings/{pleadingId}/paragraphs/{paragraphId}/counts",
    "DELETE /pleadings/{pleadingId}/paragraphs/{paragraphId}/counts/{countNumber}",
    "POST /pleadings/{pleadingId}/paragraphs/{paragraphId}/facts",
    "DELETE /pleadings/{pleadingId}/paragraphs/{paragraphId}/facts/{factId}",
  ],
  "legal authority": [
    "GET /authority",
    "GET /authority/search",
    "GET /authority/{authorityId}",
    "GET /authority/folders",
    "GET /authority/folders/{folderId}",
    "POST /authority/folders",
    "PATCH /authority/folders/{folderId}",
    "DELETE /authority/folders/{folderId}",
    "POST /authority/folders/{folderId}/items",
    "DELETE /authority/folders/{folderId}/items/{itemId}",
    "GET /authority/propositions",
    "POST /authority/propositions",
    "PATCH /authority/propositions/{propositionId}",
    "DELETE /authority/propositions/{propositionId}",
    "POST /authority/propositions/{propositionId}/links",
    "PATCH /authority/propositions/{propositionId}/links/{linkId}",
    "DELETE /authority/propositions/{propositionId}/links/{linkId}",
    "GET /authority/map",
  ],
  "composer documents": [
    "GET /composer",
    "GET /composer/formats",
    "POST /composer",
    "GET /composer/{documentId}",
    "PUT /composer/{documentId}",
    "PATCH /composer/{documentId}",
    "DELETE /composer/{documentId}",
    "POST /composer/{documentId}/duplicate",
    "POST /composer/{documentId}/lock",
    "DELETE /composer/{documentId}/lock",
    "GET /composer/{documentId}/versions",
    "POST /composer/{documentId}/versions",
    "DELETE /composer/{documentId}/versions/{versionId}",
    "POST /composer/{documentId}/versions/{versionId}/restore",
    "GET /composer/{documentId}/comments",
    "POST /composer/{documentId}/comments",
    "PATCH /composer/{documentId}/comments/{commentId}",
    "DELETE /composer/{documentId}/comments/{commentId}",
    "GET /composer/{documentId}/exhibits",
    "POST /composer/{documentId}/exhibits",
    "PATCH /composer/{documentId}/exhibits",
    "PATCH /composer/{documentId}/exhibits/{evidenceId}",
    "DELETE /composer/{documentId}/exhibits/{evidenceId}",
    "POST /composer/{documentId}/ai",
    "POST /composer/{documentId}/ai/{suggestionId}",
    "POST /composer/{documentId}/deep-search",
    "POST /composer/{documentId}/evidence",
    "GET /composer/{documentId}/compare",
    "GET /composer/{documentId}/export",
    "GET /composer/{documentId}/filing-package",
  ],
  "firm, account, file settings, integrations": [
    "GET /files-settings",
    "PATCH /files-settings",
    "GET /firm",
    "PATCH /firm",
    "GET /firm/people",
    "POST /firm/people",
    "PATCH /firm/people/{userId}",
    "DELETE /firm/people/{userId}",
    "GET /screens",
    "POST /screens",
    "DELETE /screens/{screenId}",
    "GET /firm/ai-usage",
    "GET /api/v1/account",
    "PATCH /api/v1/account",
    "GET /api/v1/integrations",
  ],
  "assistant, agents, review queue": [
    "POST /assistant",
    "POST /agents/run",
    "GET /agents/jobs/{jobId}",
    "GET /suggestions",
    "POST /suggestions/{suggestionId}/accept",
    "POST /suggestions/{suggestionId}/reject",
    "POST /suggestions/{suggestionId}/reopen",
  ],
  "firms, new matters, read-in": [
    "GET /api/v1/firms",
    "POST /api/v1/firms/{firmId}/caption",
    "POST /api/v1/firms/{firmId}/matters",
    "POST /evidence/{evidenceId}/read",
    "POST /ingestions/{ingestionId}/apply",
  ],
  dashboard: ["GET /dashboard"],
};

const callsPerGroup: Record<string, number> = {
  "metadata, tokens, devices, user": 8,
  matters: 2,
  evidence: 11,
  "counts, elements, gaps": 9,
  "facts, issues, contradictions": 17,
  "people, witnesses, affidavits": 24,
  "uploads, firm-drive registration": 5,
  "timeline, transactions, damages, graph": 19,
  "time and billing": 21,
  "reports, export, audit log": 4,
  "discovery requests, disclosures": 13,
  "productions, pleadings": 21,
  "legal authority": 18,
  "composer documents": 30,
  "firm, account, file settings, integrations": 15,
  "assistant, agents, review queue": 7,
  "firms, new matters, read-in": 5,
  dashboard: 1,
};

/** "GET /facts/{factId}" and "GET /api/v1/matters/:matterId/facts/:factId" both become "GET /api/v1/matters/{}/facts/{}". */
function normalize(call: string): string {
  const [method, path] = call.split(" ");
  const full = path.startsWith("/api/v1") ? path : `/api/v1/matters/{matterId}${path}`;
  return `${method} ${full.replace(/\{[^}]+\}|:[A-Za-z]+/g, "{}")}`;
}

describe("route table", () => {
  it.each(Object.entries(callsPerGroup))("lists the %s group's %i calls", (group, count) => {
    expect(contract[group]).toHaveLength(count);
  });

  it("holds every call of the contract and nothing else", () => {
    const expected = Object.values(contract).flat().map(normalize).sort();
    const actual = routeList.map(({ route }) => normalize(`${route.method} ${route.path}`)).sort();
    expect(new Set(expected).size).toBe(expected.length);
    expect(actual).toEqual(expected);
    expect(actual).toHaveLength(230);
  });

  it("gives each call a body and a reply", () => {
    for (const { name, route } of routeList) {
      expect(route.path.startsWith("/api/v1/"), name).toBe(true);
      if (route.method === "GET") expect(route.body, name).toBe("none");
      else expect(route.body, name).not.toBe("none");
      expect(typeof route.reply === "string" || typeof route.reply.check === "function", name).toBe(true);
    }
  });
});

describe("paths", () => {
  it.each([
    [{ matterId: "m-1", factId: "f_2.x" }, "/api/v1/matters/m-1/facts/f_2.x"],
    [{ matterId: "a/b", factId: "c?d" }, "/api/v1/matters/a%2Fb/facts/c%3Fd"],
    [{ matterId: "ümlaut", factId: "x y#z" }, "/api/v1/matters/%C3%BCmlaut/facts/x%20y%23z"],
    [{ matterId: "!~*'()", factId: ".." }, "/api/v1/matters/!~*'()/facts/.."],
  ])("fills %j", (params, expected) => {
    expect(fillPath(routes.factGet.path, params)).toBe(expected);
  });

  it("writes count numbers and days into their paths", () => {
    expect(fillPath(routes.countGet.path, { matterId: "m", countNumber: 3 })).toBe("/api/v1/matters/m/counts/3");
    expect(fillPath(routes.timeDayApprove.path, { matterId: "m", day: "2024-03-01" })).toBe("/api/v1/matters/m/time/days/2024-03-01/approve");
  });

  it("appends only the query values that are given", () => {
    expect(withQuery("/api/v1/matters/m/facts", { q: "wire & fee", limit: 100, cursor: null, status: undefined })).toBe(
      "/api/v1/matters/m/facts?q=wire+%26+fee&limit=100",
    );
    expect(withQuery("/api/v1/matters/m/facts", {})).toBe("/api/v1/matters/m/facts");
  });
});

describe("matching requests", () => {
  it.each([
    ["GET", "/api/v1/matters/m1/pleadings/matrix", "pleadingMatrix", {}],
    ["GET", "/api/v1/matters/m1/pleadings/p7", "pleadingGet", { pleadingId: "p7" }],
    ["GET", "/api/v1/matters/m1/authority/search?q=fraud", "authoritySearch", {}],
    ["GET", "/api/v1/matters/m1/authority/a9", "authorityGet", { authorityId: "a9" }],
    ["GET", "/api/v1/matters/m1/composer/formats", "courtFormats", {}],
    ["POST", "/api/v1/matters/m1/evidence/register", "evidenceRegister", {}],
    ["GET", "/api/v1/matters/m1/evidence/register", "evidenceGet", { evidenceId: "register" }],
    ["PUT", "/api/v1/matters/m1/uploads/u1?offset=4194304", "uploadChunk", { uploadId: "u1" }],
    ["delete", "/api/v1/devices", "devicesRevokeOthers", {}],
    ["GET", "/api/v1/matters/a%2Fb/facts/c%3Fd", "factGet", { factId: "c?d" }],
  ])("%s %s is %s", (method, path, name, params) => {
    const match = matchRoute(method, path);
    expect(match?.name).toBe(name);
    expect(match?.params).toMatchObject(params);
  });

  it("decodes the matter id it matched", () => {
    expect(matchRoute("GET", "/api/v1/matters/a%2Fb/facts/f1")?.params).toEqual({ matterId: "a/b", factId: "f1" });
  });

  it.each([
    ["POST", "/api/v1/matters/m1/pleadings/matrix"],
    ["GET", "/api/v1/matters/m1/nowhere"],
    ["GET", "/api/v1/matters//facts"],
    ["GET", "/api/v1/matters/%E0%A4%A/facts"],
    ["GET", "/api/v2/meta"],
  ])("finds no route for %s %s", (method, path) => {
    expect(matchRoute(method, path)).toBeNull();
  });

  it("lists the methods of a path", () => {
    expect(methodsFor("/api/v1/matters/m1/facts/f1")).toEqual(["GET", "PATCH", "DELETE"]);
  });

  it.each([
    [{ countNumber: "3" }, true],
    [{ countNumber: "three" }, false],
    [{ ordinal: "0" }, false],
    [{ day: "2024-03-01" }, true],
    [{ day: "March 1" }, false],
    [{ factId: "anything" }, true],
  ])("checks path ids %j", (params, ok) => {
    expect(validateParams(params).length === 0).toBe(ok);
  });
});
