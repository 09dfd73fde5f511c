// Mounting a panel for its tests: a real composer editor, the panel host the
// window would give, and the queries it reads filled in the cache. Never
// imported by the application.

import type { Editor } from "@tiptap/core";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ComponentType } from "react";
import { meQuery, type AreaContext } from "../../shell";
import { testAreaContext } from "../../shell/testing/areaContext";
import { composerDecoders, composerDocumentQuery, composerPanelKeys, type CommentThreadRecord } from "../calls";
import type { ComposerDoc, DocNode } from "../document";
import { plainCourtFormat } from "../formats";
import { testEditor, testUser } from "../editor/testing";
import { documentReply } from "../testing";
import type { PanelHost } from "../window/slots";

export const matterId = "m-harrow";
export const documentId = "d1";

export interface PanelFixture {
  content: DocNode[];
  docType?: string;
  canEdit?: boolean;
  capabilities?: readonly string[];
  ctx?: Partial<AreaContext>;
  exhibits?: { evidenceId: string; label: string; description?: string | null; snapshot: unknown }[];
  comments?: CommentThreadRecord[];
  host?: Partial<PanelHost>;
}

export function mountPanel(Panel: ComponentType<{ host: PanelHost }>, fixture: PanelFixture) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  const editor: Editor = testEditor(fixture.content);
  const ctx = testAreaContext({ matterId, capabilities: fixture.capabilities ?? ["composer.read", "composer.edit", "composer.comment"], ...fixture.ctx });
  client.setQueryData(meQuery.queryKey, { id: testUser.id, email: "ada@example.com", name: testUser.name, mfaEnabled: false, device: { id: "dv", deviceName: "pc", platform: "linux" } } as never);
  client.setQueryData(composerDocumentQuery(matterId, documentId).queryKey, composerDecoders.document(documentReply({ docType: fixture.docType ?? "memo" })) as never);
  client.setQueryData(composerPanelKeys.exhibits(matterId, documentId), {
    style: "number",
    items: (fixture.exhibits ?? []).map((item) => ({ description: null, ...item })),
  });
  setComments(client, fixture.comments ?? []);
  const host = (): PanelHost => ({
    ctx,
    documentId,
    meta: {
      id: documentId,
      title: "Motion to compel",
      docType: fixture.docType ?? "memo",
      status: "DRAFT",
      formatKey: "federal",
      updatedAt: "2026-03-02T10:00:00Z",
      updatedBy: null,
      lock: null,
      currentVersionId: "4",
      words: 0,
      location: "TAMBERON",
      path: null,
    },
    editor,
    doc: editor.getJSON() as ComposerDoc,
    format: plainCourtFormat,
    caseData: {},
    canEdit: fixture.canEdit ?? true,
    save: async () => {},
    versions: undefined,
    restore: async () => true,
    ...fixture.host,
  });
  const tree = () => (
    <QueryClientProvider client={client}>
      <Panel host={host()} />
    </QueryClientProvider>
  );
  const view = render(tree());
  /** Draws the panel again with the host changed, as the window does when its state changes. */
  const rehost = (changes: Partial<PanelHost>) => {
    fixture.host = { ...fixture.host, ...changes };
    view.rerender(tree());
  };
  /** Draws the panel again with a fresh copy of the document, as the window does after editing pauses. */
  const refreshCopy = () => view.rerender(tree());
  return { client, editor, ctx, view, refreshCopy, rehost };
}

export function setComments(client: QueryClient, threads: CommentThreadRecord[]) {
  client.setQueryData(composerPanelKeys.comments(matterId, documentId), { items: threads, nextCursor: null, total: threads.length });
}

export function thread(id: string, fields: Partial<CommentThreadRecord> = {}): CommentThreadRecord {
  return {
    id,
    blockId: "b1",
    quote: null,
    body: "Check this.",
    author: { id: "u-jo", name: "Jo Park" },
    createdAt: "2026-03-02T09:00:00Z",
    resolvedAt: null,
    resolvedBy: null,
    replies: [],
    ...fields,
  };
}
