import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../bridge/testing";
import { redoLast, redoStack, undoLast, undoStack } from "../../../shell/kit";
import { toastStore } from "../../../shell";
import { witnessDetail, type WitnessView } from "../mappers";
import { witnessActions } from "./witnessActions";
import { canMoveQuestion, findTestimonyPhrase, localId } from "./witnessModel";

const base = "/api/v1/matters/m1/witnesses/w%201";
let shell: FakeBridge;
let answer: (method: string, path: string, body: any) => unknown;
const refresh = vi.fn();
const actions = witnessActions("m1", refresh);

beforeEach(() => {
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
  refresh.mockReset();
  answer = () => ({});
  shell = installFakeBridge({ commands: { api_request: ({ method, path, body }) => answer(String(method), String(path), body) } });
});

afterEach(() => shell.uninstall());

function sent() {
  return shell.invocations("api_request").map(({ method, path, body }) => [method, String(path).replace(base, "~"), body]);
}

function witness(extra: Record<string, unknown> = {}): WitnessView {
  return witnessDetail(rawWitness(extra));
}

function rawWitness(extra: Record<string, unknown> = {}): any {
  return {
    id: "w 1",
    fullName: "Ada Calder",
    stance: "FAVORABLE",
    disclosureStatus: "NOT_EVALUATED",
    designations: ["Fact witness"],
    attorneyApproved: false,
    role: "Dispatcher",
    version: "v1",
    questions: [
      { id: "q1", category: "BACKGROUND", question: "Where do you work?", ordinal: 1 },
      { id: "q2", category: "BACKGROUND", question: "Since when?", ordinal: 1 },
      { id: "q3", category: "DAMAGES", question: "What did it cost?", ordinal: 2, answer: "A lot", rationale: "r", leading: true },
    ],
    expectedTestimony: [{ id: "x1", subject: "Delivery", summary: "May know.", basis: "Interview", sourceType: "EMAIL", knowledgeType: "DIRECT", status: "ATTORNEY_APPROVED" }],
    ...extra,
  };
}

describe("designate", () => {
  it("sends no stance for a stance a user may not choose, also on undo", async () => {
    const w = witness();
    expect(await actions.designate(w, { stance: "FAVORABLE", disclosureStatus: "EXCLUDED", designations: ["Adverse"], attorneyApproved: true })).toBe(true);
    await undoLast();
    expect(sent()).toEqual([
      ["POST", "~/designate", { disclosureStatus: "EXCLUDED", designations: ["Adverse"], attorneyApproved: true }],
      ["POST", "~/designate", { disclosureStatus: "NOT_EVALUATED", designations: ["Fact witness"], attorneyApproved: false }],
    ]);
    expect(refresh).toHaveBeenCalledTimes(2);
  });
});

describe("questions", () => {
  it("moves past an equal position by one and leaves the neighbour, then undoes", async () => {
    const w = witness();
    expect(await actions.moveQuestion(w, w.questions[0], 1)).toBe(true);
    await undoLast();
    expect(sent()).toEqual([
      ["PATCH", "~/questions/q1", { ordinal: 2 }],
      ["PATCH", "~/questions/q2", { ordinal: 1 }],
      ["PATCH", "~/questions/q1", { ordinal: 1 }],
      ["PATCH", "~/questions/q2", { ordinal: 1 }],
    ]);
  });

  it("fails the move when the second PATCH fails, with nothing to undo", async () => {
    answer = (_method, path) => {
      if (path.endsWith("/q2")) throw { status: 500, code: "http", message: "The server answered 500." };
      return {};
    };
    const w = witness({ questions: [{ id: "q1", category: "BACKGROUND", ordinal: 1 }, { id: "q2", category: "BACKGROUND", ordinal: 4 }] });
    expect(await actions.moveQuestion(w, w.questions[0], 1)).toBe(false);
    expect(sent().map((call) => call[2])).toEqual([{ ordinal: 4 }, { ordinal: 1 }]);
    expect(undoStack.get()).toHaveLength(0);
    expect(toastStore.get().at(-1)?.text).toBe("The server answered 500.");
  });

  it("re-creates a removed question with its id, position and fields, and removes the kept id on redo", async () => {
    const w = witness();
    const removed = rawWitness({ questions: rawWitness().questions.slice(0, 2) });
    answer = (method) => (method === "POST" ? { id: "q3-kept" } : method === "GET" ? removed : {});
    await actions.removeQuestion(w, w.questions[2]);
    await undoLast();
    await redoLast();
    expect(sent()).toEqual([
      ["DELETE", "~/questions/q3", {}],
      // The witness is read before the create, so that a lost reply can be told apart.
      ["GET", "~", null],
      ["POST", "~/questions", { ordinal: 2, category: "DAMAGES", question: "What did it cost?", rationale: "r", leading: true, id: "q3" }],
      ["DELETE", "~/questions/q3-kept", {}],
    ]);
  });

  it("adds a question after the highest position and deletes the id the service kept on undo", async () => {
    answer = (method) => (method === "POST" ? { id: "server-q" } : {});
    await actions.addQuestion(witness(), { category: "PERSONAL_KNOWLEDGE", question: "  What did you see? ", rationale: "", leading: true });
    await undoLast();
    const [post, remove] = sent();
    expect(post[2]).toMatchObject({ category: "PERSONAL_KNOWLEDGE", question: "What did you see?", rationale: null, leading: false, ordinal: 3 });
    expect((post[2] as { id: string }).id).toMatch(/^q-[0-9a-z]+$/);
    expect(remove).toEqual(["DELETE", "~/questions/server-q", {}]);
  });
});

describe("expected testimony", () => {
  it("restores a withdrawn approval through witness confirmation", async () => {
    const w = witness();
    await actions.setExpectedStatus(w, w.expected[0], "AI_DRAFT_UNCONFIRMED");
    expect(toastStore.get().at(-1)?.text).toBe("Withdrew approval of “Delivery”");
    await undoLast();
    expect(sent().map((call) => call[2])).toEqual([{ status: "AI_DRAFT_UNCONFIRMED" }, { status: "WITNESS_CONFIRMED" }, { status: "ATTORNEY_APPROVED" }]);
  });
});

describe("a question or expected testimony whose reply was lost", () => {
  const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
  const newQuestion = { id: "q9", category: "DAMAGES", question: "Who paid?", rationale: null, leading: false, ordinal: 3 };
  const newItem = { id: "x9", subject: "Payment", summary: "Saw the cheque.", basis: "", sourceType: "WITNESS_INTERVIEW", knowledgeType: "UNKNOWN", status: "AI_DRAFT_UNCONFIRMED" };
  const kinds = {
    question: {
      add: () => actions.addQuestion(witness(), { category: "DAMAGES", question: " Who paid? ", rationale: " ", leading: true }),
      held: (w: any) => ({ ...w, questions: [...w.questions, newQuestion] }),
      other: (w: any) => ({ ...w, questions: [...w.questions, { ...newQuestion, question: "Who paid first?" }] }),
      what: "the question",
    },
    expected: {
      add: () => actions.addExpected(witness(), { subject: "Payment ", summary: " Saw the cheque.", source: "" }),
      held: (w: any) => ({ ...w, expectedTestimony: [...w.expectedTestimony, newItem] }),
      other: (w: any) => ({ ...w, expectedTestimony: [...w.expectedTestimony, { ...newItem, basis: "Email" }] }),
      what: "the expected testimony",
    },
  };
  const raw = () => rawWitness();

  it.each([
    ["question", "held"],
    ["question", "other"],
    ["question", "unreadable"],
    ["expected", "held"],
    ["expected", "other"],
    ["expected", "unreadable"],
  ] as const)("a %s: the list read back %s", async (kind, outcome) => {
    const plan = kinds[kind];
    let listed: unknown = outcome === "unreadable" ? lost : outcome === "held" ? plan.held(raw()) : plan.other(raw());
    answer = (method) => {
      if (method === "POST" || listed === lost) throw lost;
      return listed;
    };
    expect(await plan.add()).toBe(outcome === "held");
    const posts = () => sent().filter(([method]) => method === "POST").length;
    expect(posts()).toBe(1);
    if (outcome === "held") {
      await undoLast();
      expect(sent().at(-1)).toEqual(["DELETE", kind === "question" ? "~/questions/q9" : "~/expected/x9", {}]);
      return;
    }
    expect(toastStore.get().at(-1)?.text).toBe(outcome === "other" ? lost.message : `Couldn’t tell whether ${plan.what} was added. Try again to check first.`);
    if (outcome === "unreadable") {
      // The next press looks first and finds the item the lost reply had made.
      listed = plan.held(raw());
      expect(await plan.add()).toBe(true);
      expect(posts()).toBe(1);
    }
  });
});

describe("an undone removal whose create reply was lost", () => {
  const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
  const kinds = {
    question: {
      remove: (w: WitnessView) => actions.removeQuestion(w, w.questions[2]),
      without: (raw: any) => ({ ...raw, questions: raw.questions.slice(0, 2) }),
      again: (raw: any) => ({ ...raw, questions: [...raw.questions.slice(0, 2), { ...raw.questions[2], id: "q3-again" }] }),
      path: "~/questions/q3-again",
    },
    expected: {
      remove: (w: WitnessView) => actions.removeExpected(w, w.expected[0]),
      without: (raw: any) => ({ ...raw, expectedTestimony: [] }),
      again: (raw: any) => ({ ...raw, expectedTestimony: [{ ...raw.expectedTestimony[0], id: "x1-again" }] }),
      path: "~/expected/x1-again",
    },
  };

  it.each([
    ["question", true],
    ["question", false],
    ["expected", true],
    ["expected", false],
  ] as const)("a %s, held by the service %s: the undo reads back before it calls the outcome", async (kind, held) => {
    const plan = kinds[kind];
    let listed = plan.without(rawWitness());
    answer = (method) => {
      if (method === "GET") return listed;
      if (method === "POST") {
        if (held) listed = plan.again(rawWitness());
        throw lost;
      }
      return {};
    };
    expect(await plan.remove(witness())).toBe(true);
    await undoLast();
    expect(sent().filter(([method]) => method === "POST")).toHaveLength(1);
    if (!held) {
      expect(toastStore.get().at(-1)?.text).toBe(lost.message);
      expect(redoStack.get()).toHaveLength(0);
      return;
    }
    expect(toastStore.get().at(-1)?.text).toMatch(/^Undid removed /);
    await redoLast();
    expect(sent().at(-1)).toEqual(["DELETE", plan.path, {}]);
  });
});

describe("update", () => {
  it("threads the version through run, undo and redo and sends only changed fields", async () => {
    let version = 1;
    answer = () => ({ version: `v${++version}` });
    const w = witness();
    const edit = { fullName: "Ada Calder", role: " ", organization: "", relationship: "", contactSource: "", address: "", email: "", phone: "" };
    expect(await actions.update(w, edit)).toBe(true);
    await undoLast();
    await redoLast();
    expect(sent()).toEqual([
      ["PATCH", "~", { role: null, ifVersion: "v1" }],
      ["PATCH", "~", { role: "Dispatcher", ifVersion: "v2" }],
      ["PATCH", "~", { role: null, ifVersion: "v3" }],
    ]);
  });

  it("sends nothing and toasts nothing when nothing changed", async () => {
    const w = witness();
    const edit = { fullName: " Ada Calder ", role: "Dispatcher", organization: "", relationship: "", contactSource: "", address: "", email: "", phone: "" };
    expect(await actions.update(w, edit)).toBe(true);
    expect(sent()).toEqual([]);
    expect(toastStore.get()).toEqual([]);
  });

  it("rewords a 409 after refreshing the people queries", async () => {
    const order: string[] = [];
    refresh.mockImplementation(() => order.push("refresh"));
    answer = () => {
      order.push("patch");
      throw { status: 409, code: "conflict", message: "Stale version." };
    };
    const w = witness();
    const edit = { fullName: "Ada Calder", role: "Clerk", organization: "", relationship: "", contactSource: "", address: "", email: "", phone: "" };
    expect(await actions.update(w, edit)).toBe(false);
    expect(order).toEqual(["patch", "refresh"]);
    expect(toastStore.get().at(-1)?.text).toBe(
      "Someone else changed Ada Calder while you had it open. Their version is now on screen; make your change again if it is still needed.",
    );
  });
});

describe("rules", () => {
  it.each([
    ["He will testify about the delivery.", "He will testify about the delivery."],
    ["She saw the truck. She Will Confirm the delivery date! Later.", "She Will Confirm the delivery date!"],
    ["Notes\nThe driver testified that it rained", "The driver testified that it rained"],
    ["The witness will testifying about it.", null],
    ["May have information concerning the load.", null],
  ])("findTestimonyPhrase(%j)", (text, found) => {
    expect(findTestimonyPhrase(text)).toBe(found);
  });

  it.each([
    ["q1", -1, false],
    ["q1", 1, true],
    ["q2", 1, false],
    ["q3", -1, false],
  ] as const)("canMoveQuestion(%s, %i) is %s", (id, step, allowed) => {
    const w = witness();
    expect(canMoveQuestion(w, w.questions.find((q) => q.id === id)!, step)).toBe(allowed);
  });

  it("makes ids of the prefix, the time in base 36 and four characters", () => {
    expect(localId("w", 36 ** 3, () => 0.5)).toBe("w-1000i000");
  });
});
