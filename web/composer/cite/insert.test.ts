import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { authority, read } from "../../model";
import { blocks, paragraph, testEditor } from "../editor/testing";
import { insertAuthorityCite, insertEvidenceCite } from "./insert";
import type { EvidenceSnapshot } from "./read";

const snapshot: EvidenceSnapshot = {
  code: "DOC-7",
  title: "Supply agreement",
  batesBegin: "ABC000100",
  batesEnd: "ABC000140",
  privilege: "NON_PRIVILEGED",
  confidentiality: "CONFIDENTIAL",
  date: null,
};

let editor: Editor | null = null;
afterEach(() => editor?.destroy());

/** An editor holding "The goods shipped." with the caret after "shipped". */
function editorAtEnd(): Editor {
  editor = testEditor([paragraph("The goods shipped.", { blockId: "b1" })]);
  editor.commands.setTextSelection(1 + "The goods shipped".length);
  return editor;
}

describe("inserting citations at the caret", () => {
  it("puts a space and a record citation with a fresh id, no page and the hit's snapshot", () => {
    const at = editorAtEnd();
    expect(insertEvidenceCite(at, { id: "ev1", snapshot }, "cite")).toBe(true);
    insertEvidenceCite(at, { id: "ev1", snapshot }, "cite");
    const [first] = blocks(at);
    expect(first.content?.map((node) => node.type)).toEqual(["text", "evidenceCite", "text", "evidenceCite", "text"]);
    expect(first.content?.[0].text).toBe("The goods shipped ");
    const [one, two] = [first.content![1], first.content![3]];
    expect(one.attrs).toEqual({ id: one.attrs!.id, evidenceId: "ev1", page: null, pinCite: null, quote: null, snapshot, origin: "HUMAN" });
    expect(one.attrs!.id).toMatch(/^b[0-9a-z]{14}$/);
    expect(two.attrs!.id).not.toBe(one.attrs!.id);
  });

  it("makes an evidence footnote that prints the long form, with the exhibit label when the item is one", () => {
    const at = editorAtEnd();
    insertEvidenceCite(at, { id: "ev1", snapshot }, "footnote", "B");
    insertEvidenceCite(at, { id: "ev2", snapshot }, "footnote");
    const notes = blocks(at)[0].content!.filter((node) => node.type === "footnote");
    expect(notes.map((note) => [note.attrs!.evidenceId, note.attrs!.text])).toEqual([
      ["ev1", "Ex. B (Supply agreement)."],
      ["ev2", "ABC000100–ABC000140 (Supply agreement)."],
    ]);
  });

  it("puts a case citation after its quotation in curly quotes, with the authority's snapshot", () => {
    const detail = read(authority.AuthorityDetail, {
      id: "auth-1",
      title: "Smith v. Jones",
      citation: "110 F.3d 1021 (10th Cir. 1997)",
      citations: [{ volume: "110", reporter: "F.3d", page: "1021" }],
    });
    const at = editorAtEnd();
    insertAuthorityCite(at, detail, { opinionId: "o1", paragraph: 4, pin: "1030", quote: "  a contract is a promise " });
    insertAuthorityCite(at, detail, { opinionId: "o1", paragraph: 5, pin: null, quote: "   " });
    const content = blocks(at)[0].content!;
    expect(content.map((node) => node.text ?? node.type)).toEqual([
      "The goods shipped “a contract is a promise” ",
      "authorityCite",
      " ",
      "authorityCite",
      ".",
    ]);
    expect(content[1].attrs).toMatchObject({
      authorityId: "auth-1",
      opinionId: "o1",
      paragraph: 4,
      pin: "1030",
      quote: "  a contract is a promise ",
      parenthetical: null,
      signal: null,
      name: null,
      form: "auto",
      origin: "HUMAN",
      snapshot: { title: "Smith v. Jones", courtCitation: "10th Cir.", citations: [{ volume: "110", reporter: "F.3d", page: "1021", type: 1 }] },
    });
  });
});
