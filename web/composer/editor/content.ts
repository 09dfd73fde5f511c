// The one way stored text enters the editor. Content handed to the toolkit
// as a string would be parsed as HTML, and content the schema refuses would
// be replaced by an empty document that the next autosave writes over the
// stored text; so the stored JSON passes the core's check and the schema's
// here, and a refusal opens as "Can’t open this document".
import { getSchema } from "@tiptap/core";
import type { Schema } from "@tiptap/pm/model";
import { readStoredDocument, unopenableDocument, type ComposerDoc, type DocNode } from "../document";
import { composerExtensions } from "./extensions";
import { isSafeHref } from "./links";

let schema: Schema | null = null;

function composerSchema(): Schema {
  schema ??= getSchema(composerExtensions({ tracking: () => false, user: () => ({ id: "", name: "" }), openComment: () => {} }));
  return schema;
}

function withoutUnsafeLinks(node: DocNode): DocNode {
  const marks = node.marks?.filter((mark) => mark.type !== "link" || isSafeHref(mark.attrs?.href));
  const content = node.content?.map(withoutUnsafeLinks);
  return {
    ...node,
    ...(marks === undefined ? {} : { marks }),
    ...(content === undefined ? {} : { content }),
  };
}

/**
 * Stored JSON as editor content: refused whole (code "bad_document") when the
 * core's reader or the editor's schema does not accept it; links to anything
 * but web and mail addresses lose their link.
 */
export function checkedContent(value: unknown): ComposerDoc {
  const doc = withoutUnsafeLinks(readStoredDocument(value)) as ComposerDoc;
  try {
    composerSchema().nodeFromJSON(doc).check();
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    throw { status: 0, code: "bad_document", message: `${unopenableDocument}: ${reason}.` };
  }
  return doc;
}
