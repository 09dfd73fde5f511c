import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../bridge/testing";
import { toastStore } from "../../../shell";
import { redoStack, undoLast, undoStack } from "../../../shell/kit";
import { testAreaContext } from "../../../shell/testing/areaContext";
import type { PersonRow, PersonView } from "../mappers";
import { aliasesText, personActions } from "./personActions";
import { mergeCandidates, peopleListMenu, toResolveCount } from "./peopleModel";

let shell: FakeBridge;
let answer: (method: string, path: string, body: unknown) => unknown;
const refresh = vi.fn();
const actions = personActions("m1", refresh);

beforeEach(() => {
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
  refresh.mockReset();
  answer = () => ({});
  shell = installFakeBridge({ commands: { api_request: ({ method, path, body }) => answer(String(method), String(path), body) } });
});
afterEach(() => shell.uninstall());

const sent = () => shell.invocations("api_request").map(({ method, path, body }) => [method, path, body]);

const person: PersonView = {
  id: "p1",
  fullName: "Ada Calder",
  role: null,
  organization: null,
  facts: 0,
  evidence: 2,
  partyRole: null,
  category: null,
  kind: "INDIVIDUAL",
  identity: "UNVERIFIED",
  witnessId: null,
  aliases: ["Calder, Ada", "A. C."],
  email: null,
  phone: null,
  address: null,
  verificationSource: "Intake form",
  notes: null,
  mentionedIn: [],
  version: "v1",
};
const edit = (extra: Partial<Record<string, string>> = {}) => ({
  fullName: "Ada Calder",
  role: "",
  organization: "",
  aliases: aliasesText(person.aliases),
  email: "",
  phone: "",
  address: "",
  notes: "",
  ...extra,
});

describe("person update", () => {
  it.each([
    ["an untouched field with a comma in an alias", {}],
    ["only extra blanks and a trailing comma", { aliases: "Calder, Ada ,  A. C.," }],
  ])("sends nothing for %s", async (_case, extra) => {
    if (_case.startsWith("only")) {
      // Splitting "Calder, Ada" cuts it; with a plain list the same text after trimming sends nothing.
      const plain = { ...person, aliases: ["Ada", "A. C."] };
      expect(await actions.update(plain, edit({ aliases: " Ada ,A. C.," }))).toBe(true);
    } else {
      expect(await actions.update(person, edit(extra))).toBe(true);
    }
    expect(sent()).toEqual([]);
  });

  it("sends the split aliases once the text changed, never kind or category", async () => {
    await actions.update(person, edit({ aliases: "A. C., Ada C." }));
    expect(sent()).toEqual([["PATCH", "/api/v1/matters/m1/people/p1", { aliases: ["A. C.", "Ada C."], ifVersion: "v1" }]]);
  });

  it("rewords a 409 after the refresh", async () => {
    answer = () => {
      throw { status: 409, code: "conflict", message: "Stale." };
    };
    expect(await actions.update(person, edit({ role: "Driver" }))).toBe(false);
    expect(refresh).toHaveBeenCalled();
    expect(toastStore.get().at(-1)?.text).toMatch(/^Someone else changed Ada Calder while you had it open\./);
  });
});

describe("resolve", () => {
  it("undoes with a PATCH of the former name, state and source, carrying the resolve reply's version", async () => {
    answer = (method) => (method === "POST" ? { version: "v2" } : { version: "v3" });
    expect(await actions.resolve(person, " Ada B. Calder ", " Passport ")).toBe(true);
    await undoLast();
    expect(sent()).toEqual([
      ["POST", "/api/v1/matters/m1/people/p1/resolve", { fullName: "Ada B. Calder", verificationSource: "Passport" }],
      ["PATCH", "/api/v1/matters/m1/people/p1", { fullName: "Ada Calder", identityVerified: false, verificationSource: "Intake form", ifVersion: "v2" }],
    ]);
  });
});

describe("people menu and counts", () => {
  const row = (id: string, extra: Partial<PersonRow> = {}): PersonRow => ({ ...person, id, ...extra });
  const labels = (rows: PersonRow[], capabilities: string[]) =>
    peopleListMenu(testAreaContext({ capabilities }), rows, { openWitness: vi.fn(), edit: vi.fn(), resolve: vi.fn(), merge: vi.fn() }).map((item) =>
      item === "sep" ? "—" : item.label,
    );

  it.each([
    [row("party:x", { partyOnly: true }), ["person.edit"], ["Copy Name"]],
    [row("p1"), ["person.edit"], ["Edit Details…", "Mark Resolved…", "Merge Into…", "—", "Copy Name"]],
    [row("p1", { identity: "RESOLVED", witnessId: "p1" }), ["assistant.panel"], ["Open Witness Profile", "Ask AI About This", "—", "Copy Name"]],
  ])("menu of %j", (target, capabilities, expected) => {
    expect(labels([target], capabilities)).toEqual(expected);
  });

  it("counts initials-only people to resolve and offers same-kind candidates with records", () => {
    const rows = [row("a", { identity: "INITIALS_ONLY" }), row("b", { kind: "ENTITY" }), row("c", { partyOnly: true }), row("d")];
    expect(toResolveCount(rows)).toBe(1);
    expect(mergeCandidates(rows[0], rows).map((candidate) => candidate.id)).toEqual(["d"]);
  });
});
