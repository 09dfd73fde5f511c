// The editor window around one court paper: the head with its pills and
// buttons, the saving banner, the outline with the cited exhibits, the paper
// laid out in the court's format with its page breaks and zoom, the side
// panels and the status bar. It holds the edit lock while the user may edit,
// saves on its own and hands its flush to the close guard.

import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { useEditor } from "@tiptap/react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ChevronDown, ExternalLink, FileText, Lock, Minus, Plus } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ComponentType, type CSSProperties, type MouseEvent as ReactMouseEvent, type MutableRefObject, type ReactNode } from "react";
import { formatDateTime, formatNumber, meQuery, showToast, type AreaContext, type ItemMode } from "../../shell";
import { ContextMenu, performUndoable, type MenuItem } from "../../shell/kit";
import {
  addExhibit,
  composerKeys,
  confirmLostSave,
  composerPanelKeys,
  createVersion,
  deleteVersion,
  removeExhibit,
  restoreVersion,
  saveComposerDocument,
  updateComposerDocument,
  useComposerExhibits,
  useComposerVersions,
  type ComposerDocumentRecord,
  type ExhibitRef,
  type VersionRecord,
} from "../calls";
import { citationForms, exhibitLabel, readCaseData, readEvidenceNow } from "../cite";
import { citeFormInputs, newBlockId, wordCount, type ComposerDoc } from "../document";
import { checkedContent, ComposerContext, ComposerEditorContent, composerExtensions, pasteInProgress, useUndoRedoGuard, type ComposerContextValue } from "../editor";
import { useEditLock } from "../editLock";
import { StatusPill } from "../ComposerList";
import { Autosave, type SaveStatus } from "./autosave";
import { documentCopy } from "./copy";
import { exportEntries, runExport } from "./exports";
import { exhibitRows, outlineRows } from "./outline";
import { recoveryNotice, useRecovery } from "./recoveryOffer";
import { currentPage, fitZoom, pageBreakMarks, pageCount, paperStyle, pixelsPerInch, stepZoom, textHeight, zoomLabel } from "./pages";
import { revealOutlineBlock } from "./reveal";
import { composerWindowSlots, exhibitLabels, type EvidencePick, type OpenedComment, type PanelHost } from "./slots";

export interface ComposerEditorProps {
  ctx: AreaContext;
  id: string;
  mode: ItemMode;
  document: ComposerDocumentRecord;
  matterName: string | null;
  /** Fetches the document again and mounts a new editor on it. */
  reload: () => void;
  /** Set to this editor's flush while it is mounted, for a reload to wait on. */
  flushRef?: MutableRefObject<(() => Promise<unknown>) | null>;
  /** A line over the paper from the view that read it, such as a failed refresh's notice. */
  notice?: ReactNode;
}

const copyDelay = 300;
const emptyDocument: ComposerDoc = { type: "doc", content: [{ type: "paragraph" }] };

/** Stored text as the editor takes it (the schema's check, unsafe links dropped), or null when it is refused. */
function editorContent(stored: ComposerDoc | null | undefined): ComposerDoc | null {
  try {
    return checkedContent(stored ?? emptyDocument);
  } catch {
    return null;
  }
}

export const savedToast = "Saved";

function useLatest<T>(value: T) {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}

export const unkeptText = "Not kept on this computer";

function saveStateText(status: SaveStatus): string {
  switch (status.state) {
    case "saving":
      return "Saving…";
    case "dirty":
      return "Unsaved changes";
    case "conflict":
      return "Changed elsewhere";
    case "error":
      return "Not saved";
    default:
      return "Saved " + formatDateTime(status.savedAt);
  }
}

function snapshotText(snapshot: unknown, key: "code" | "title"): string | null {
  if (typeof snapshot !== "object" || snapshot === null) return null;
  const value = (snapshot as Record<string, unknown>)[key];
  return typeof value === "string" && value !== "" ? value : null;
}

function textAttr(attrs: Record<string, unknown>, key: string): string | null {
  const value = attrs[key];
  return typeof value === "string" && value !== "" ? value : null;
}

/** Exhibit labels after one left: numbered again from the start in the list's style. */
function renumbered(exhibits: readonly ExhibitRef[], style: "number" | "letter"): ExhibitRef[] {
  return exhibits.map((exhibit, index) => ({ ...exhibit, label: exhibitLabel(index + 1, style) }));
}

/** The first place in the document where text can be typed. */
function firstTextSelection(editor: Editor) {
  return TextSelection.findFrom(editor.state.doc.resolve(0), 1, true);
}

export function ComposerEditor({ ctx, id, mode, document: record, matterName, reload, flushRef, notice }: ComposerEditorProps) {
  const client = useQueryClient();
  const slots = composerWindowSlots();
  const matterId = ctx.matterId;
  const meta = record.meta;
  const format = record.format;
  const compact = mode === "compact";
  // Read once: the editor is made with it and the copy starts from it.
  const [opened] = useState(() => editorContent(record.content));
  const mayEdit = !compact && ctx.can("composer.edit") && !ctx.readOnly && meta.status !== "FILED" && !record.restricted && opened !== null;
  const canExport = !compact && ctx.can("composer.export");
  const me = useQuery(meQuery).data;

  const [tracking, setTracking] = useState(record.trackChanges);
  const [zoom, setZoom] = useState(1);
  const [outlineShown, setOutlineShown] = useState(true);
  const panels = useMemo(() => (slots.panels ?? []).filter((panel) => ctx.can(panel.capability)), [slots.panels, ctx]);
  const [panelsShown, setPanelsShown] = useState(true);
  const [activePanel, setActivePanel] = useState<string | null>(panels[0]?.key ?? null);
  const [findOpen, setFindOpen] = useState(false);
  const [picker, setPicker] = useState<"cite" | "exhibit" | null>(null);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const [exportMenu, setExportMenu] = useState<{ x: number; y: number } | null>(null);
  const [pages, setPages] = useState({ page: 1, pages: 1 });
  const [copy, setCopy] = useState<ComposerDoc>(opened ?? emptyDocument);
  const [exhibits, setExhibits] = useState<ExhibitRef[]>(record.exhibits);
  const [evidenceNow, setEvidenceNow] = useState(() => readEvidenceNow(record.evidenceNow));
  const [refused, setRefused] = useState(opened === null);
  // How far a long paste going in in parts has got (0 to 1), or null.
  const [pasting, setPasting] = useState<number | null>(null);
  const caseData = useMemo(() => readCaseData(record.caseData), [record.caseData]);

  const rootRef = useRef<HTMLDivElement | null>(null);
  const [root, setRoot] = useState<HTMLDivElement | null>(null);
  const attachRoot = useCallback((element: HTMLDivElement | null) => {
    rootRef.current = element;
    setRoot(element);
  }, []);
  const deskRef = useRef<HTMLDivElement>(null);
  const paperRef = useRef<HTMLDivElement>(null);
  const [paperHeight, setPaperHeight] = useState(0);
  const editorRef = useRef<Editor | null>(null);
  const refusedRef = useRef(opened === null);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const trackingRef = useLatest(tracking);
  const userRef = useLatest({ id: me?.id ?? "", name: me?.name ?? "" });
  const [openedComment, setOpenedComment] = useState<OpenedComment | null>(null);
  const openComment = useCallback(
    (commentId?: string) => {
      const target = panels.find((panel) => panel.key === "comments" || panel.key === "review");
      if (!target) return;
      setPanelsShown(true);
      setActivePanel(target.key);
      if (commentId) setOpenedComment((last) => ({ id: commentId, press: (last?.press ?? 0) + 1 }));
    },
    [panels],
  );
  const openCommentRef = useLatest(openComment);

  const invalidateList = useCallback(() => void client.invalidateQueries({ queryKey: composerKeys.list(matterId) }), [client, matterId]);
  const invalidateVersions = useCallback(() => {
    void client.invalidateQueries({ queryKey: composerKeys.versions(matterId, id) });
    invalidateList();
  }, [client, matterId, id, invalidateList]);

  const recovery = useRecovery({ matterId, documentId: id, userId: me?.id ?? "", opened, mayEdit });
  const recoveryRef = useLatest(recovery);
  const lockRef = useRef<{ markLost: () => void } | null>(null);
  const [status, setStatus] = useState<SaveStatus | null>(null);
  const saverRef = useRef<Autosave | null>(null);
  if (saverRef.current === null) {
    saverRef.current = new Autosave({
      versionId: meta.currentVersionId,
      savedAt: meta.updatedAt,
      content: () => {
        const editor = editorRef.current;
        if (editor === null || refusedRef.current) return null;
        // The same JSON as the document's own, with the objects of the blocks
        // no edit touched kept from the last time: a long paper's save does
        // not write out every block again after each pause in typing.
        return documentCopy(editor.state.doc);
      },
      send: (base, content) => saveComposerDocument(matterId, id, base, content),
      // Reported only when it changes, so typing redraws the window only as it turns dirty.
      onStatus: setStatus,
      onSaved: invalidateList,
      onConflict: () => {
        invalidateList();
        void client.refetchQueries({ queryKey: composerKeys.doc(matterId, id), exact: true });
      },
      onLocked: () => lockRef.current?.markLost(),
      keep: (content) => recoveryRef.current.keep(content),
      holdCopy: () => {
        const editor = editorRef.current;
        return editor !== null && !editor.isDestroyed && pasteInProgress(editor.state);
      },
      onAllSaved: () => recoveryRef.current.allSaved(),
      confirm: (base, sent) => confirmLostSave(matterId, id, base, sent),
    });
  }
  const saver = saverRef.current;
  const save = saver.current;
  const shown = status ?? save;
  const flush = useCallback(async () => void (await saver.flush()), [saver]);
  // The lock is let go only when the last save reached the service.
  const flushSaved = useCallback(() => saver.flush(), [saver]);
  useEffect(() => {
    if (!flushRef) return;
    flushRef.current = flush;
    return () => {
      if (flushRef.current === flush) flushRef.current = null;
    };
  }, [flushRef, flush]);
  // A document the editor can't take is never saved over: the toolkit would
  // go on with an empty one.
  const refuse = useCallback(() => {
    refusedRef.current = true;
    saver.stop();
    setRefused(true);
  }, [saver]);

  const lock = useEditLock({ matterId, documentId: id, mayEdit, flush: flushSaved, onReload: reload });
  lockRef.current = lock;
  const editable = mayEdit && lock.state.mine && shown.state !== "conflict" && !refused;

  const extensions = useMemo(
    () =>
      composerExtensions({
        tracking: () => trackingRef.current,
        user: () => userRef.current,
        openComment: (commentId) => openCommentRef.current(commentId),
        pasteProgress: (share) => setPasting(share === null ? null : Math.floor(share * 100) / 100),
        pasteRefused: (message) => void showToast(message, { tone: "error" }),
      }),
    // One schema for the editor's life; the options read the latest values.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  const editor = useEditor(
    {
      extensions,
      // Made empty: the paper (only JSON that passed the stored-document and
      // schema checks) is loaded once the editor's content is mounted.
      content: emptyDocument,
      editable: false,
      enableContentCheck: true,
      // The toolkit's notice of deleted content, which nothing here listens
      // to, replays every change over the whole paper in a task of its own.
      enableCoreExtensions: { delete: false },
      onContentError: () => {
        // The toolkit would go on with an empty document, which the next save
        // would write over the stored text: refuse the document instead.
        refuse();
      },
      editorProps: { attributes: { class: "composer-doc", spellcheck: "true" } },
      onCreate: ({ editor: made }) => {
        const start = firstTextSelection(made);
        if (start) made.view.dispatch(made.state.tr.setSelection(start).setMeta("addToHistory", false));
      },
      onUpdate: ({ editor: changed }) => {
        // Only what the user changes is saved: while the editor is read-only
        // the only changes are the toolkit's own (the empty paragraph it keeps
        // after a closing signature block), and saving those would write to a
        // paper the user may not change.
        if (!changed.isEditable) return;
        saver.changed();
        if (copyTimer.current !== null) clearTimeout(copyTimer.current);
        copyTimer.current = setTimeout(() => {
          copyTimer.current = null;
          setCopy(documentCopy(changed.state.doc));
        }, copyDelay);
      },
    },
    [],
  );
  editorRef.current = editor;

  useEffect(() => {
    if (editor && !editor.isDestroyed) editor.setEditable(editable, false);
  }, [editor, editable]);

  useEffect(
    () => () => {
      saver.stop();
      if (copyTimer.current !== null) clearTimeout(copyTimer.current);
    },
    [saver],
  );

  // Ctrl+Z, the history events and Edit › Undo undo one step of the paper.
  useUndoRedoGuard(editor, root);

  // Leaving the window or hiding the page sends what is unsaved.
  useEffect(() => {
    if (!mayEdit) return;
    const send = () => void saver.flush();
    const onVisibility = () => send();
    window.addEventListener("blur", send);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.removeEventListener("blur", send);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [mayEdit, saver]);

  // Exhibits as the exhibits query last answered, once it has.
  const exhibitList = useComposerExhibits(matterId, id);
  useEffect(() => {
    if (exhibitList.data) setExhibits(exhibitList.data.items.map(({ evidenceId, label }) => ({ evidenceId, label })));
  }, [exhibitList.data]);
  const versions = useComposerVersions(matterId, id);

  const words = useMemo(() => wordCount(copy), [copy]);
  const outline = useMemo(() => outlineRows(copy), [copy]);
  const exhibitRowsShown = useMemo(() => exhibitRows(copy, exhibits, evidenceNow), [copy, exhibits, evidenceNow]);
  useEffect(() => {
    if (mode === "tab") ctx.setStatus(`${formatNumber(words)} words`);
  }, [ctx, mode, words]);

  // Pages: measured from the laid-out text, the current one from the desk's scroll.
  const measure = useCallback(() => {
    const desk = deskRef.current;
    const paper = paperRef.current;
    const dom = editorRef.current?.isDestroyed === false ? editorRef.current.view.dom : null;
    if (!desk || !paper || !dom) return;
    const count = pageCount((dom as HTMLElement).offsetHeight, textHeight(format));
    const wrapper = paper.parentElement as HTMLElement;
    const page = currentPage({ scrollTop: desk.scrollTop, viewHeight: desk.clientHeight, paperTop: wrapper.offsetTop, zoom, format, pages: count });
    setPages((now) => (now.page === page && now.pages === count ? now : { page, pages: count }));
    setPaperHeight(paper.offsetHeight);
  }, [format, zoom]);

  useEffect(() => {
    const desk = deskRef.current;
    const dom = editor?.view.dom;
    if (!desk || !dom || typeof ResizeObserver === "undefined") {
      measure();
      return;
    }
    const observer = new ResizeObserver(() => {
      if (compact) setZoom(fitZoom(desk.clientWidth, format));
      measure();
    });
    observer.observe(dom);
    observer.observe(desk);
    measure();
    return () => observer.disconnect();
  }, [editor, measure, compact, format]);

  // Ctrl+S saves, Ctrl+F opens the find bar: not in the quick look, not
  // while another tab is in front or a sheet is open.
  const saveNowRef = useLatest(async () => {
    await saver.flush();
    if (!saver.current.dirty) showToast(savedToast);
  });
  useEffect(() => {
    if (compact) return;
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      const key = event.key.toLowerCase();
      if (key !== "s" && key !== "f") return;
      const root = rootRef.current;
      if (!root || root.getClientRects().length === 0 || document.querySelector(".sheet-scrim")) return;
      event.preventDefault();
      if (key === "s") void saveNowRef.current();
      else setFindOpen(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [compact, saveNowRef]);

  // A press on the paper beside the text puts the caret there on the next frame.
  const onPaperDown = (event: ReactMouseEvent) => {
    if (event.button !== 0 || event.shiftKey || !editable || !editor || editor.isFocused) return;
    if (editor.view.dom.contains(event.target as Node)) return;
    const { clientX, clientY } = event;
    requestAnimationFrame(() => {
      if (editor.isDestroyed || !editor.state.selection.empty) return;
      const box = editor.view.dom.getBoundingClientRect();
      const left = Math.min(Math.max(clientX, box.left + 1), box.right - 1);
      const top = Math.min(Math.max(clientY, box.top + 1), box.bottom - 1);
      const at = editor.view.posAtCoords({ left, top });
      const chain = editor.chain().focus();
      if (at) chain.setTextSelection(at.pos);
      chain.run();
    });
  };

  // Content put in from outside (a restored version) is the saved text; it
  // makes no undo step and no change.
  const putContent = useCallback(
    (content: ComposerDoc, versionId: string) => {
      const current = editorRef.current;
      if (!current || current.isDestroyed) return;
      const checked = editorContent(content);
      if (checked === null) return refuse();
      current.chain().setMeta("addToHistory", false).setContent(checked, { emitUpdate: false }).run();
      setCopy(checked);
      saver.replaced(versionId);
    },
    [saver, refuse],
  );

  const saveVersion = useCallback(
    async (label: string | null) => {
      await saver.flush();
      let made: VersionRecord | null = null;
      return performUndoable({
        label: `Saved version “${label ?? ""}”`,
        run: async () => {
          made = await createVersion(matterId, id, label);
        },
        undo: async () => {
          if (made) await deleteVersion(matterId, id, made.id);
        },
        refresh: invalidateVersions,
      });
    },
    [saver, matterId, id, invalidateVersions],
  );

  const restore = useCallback(
    async (version: VersionRecord) => {
      if (!editable || !editorRef.current) return false;
      await saver.flush();
      const kept = editorRef.current.state.doc.toJSON() as ComposerDoc;
      return performUndoable({
        label: version.label ? `Restored “${version.label}”` : "Restored a version",
        run: async () => {
          const reply = await restoreVersion(matterId, id, version.id);
          if (reply.content) putContent(reply.content, reply.versionId);
          else reload();
        },
        undo: async () => {
          await saver.flush();
          const reply = await saveComposerDocument(matterId, id, saver.current.versionId, kept);
          putContent(kept, reply.versionId);
        },
        refresh: invalidateVersions,
      });
    },
    [editable, saver, matterId, id, putContent, reload, invalidateVersions],
  );

  const toggleTracking = useCallback(() => {
    const before = trackingRef.current;
    const next = !before;
    void performUndoable({
      label: next ? "Turned on track changes" : "Turned off track changes",
      run: async () => {
        await updateComposerDocument(matterId, id, { trackChanges: next });
        setTracking(next);
      },
      undo: async () => {
        await updateComposerDocument(matterId, id, { trackChanges: before });
        setTracking(before);
      },
      refresh: invalidateVersions,
    });
  }, [trackingRef, matterId, id, invalidateVersions]);

  const exhibitsRef = useLatest(exhibits);
  const onPick = useCallback(
    async (pick: EvidencePick) => {
      const current = editorRef.current;
      if (!current || picker === null) return false;
      const evidenceId = pick.evidence.id;
      if (picker === "exhibit" && !exhibitsRef.current.some((exhibit) => exhibit.evidenceId === evidenceId)) {
        const made = await performUndoable({
          label: `Made ${pick.evidence.code} an exhibit`,
          run: async () => {
            const added = await addExhibit(matterId, id, evidenceId);
            setExhibits((list) => [...list.filter((exhibit) => exhibit.evidenceId !== added.evidenceId), added]);
          },
          undo: async () => {
            await removeExhibit(matterId, id, evidenceId);
            const style = exhibitList.data?.style ?? "number";
            setExhibits((list) => renumbered(list.filter((exhibit) => exhibit.evidenceId !== evidenceId), style));
          },
          refresh: () => void client.invalidateQueries({ queryKey: composerPanelKeys.exhibits(matterId, id) }),
        });
        if (!made) return false;
      }
      setEvidenceNow((now) => ({ ...now, ...readEvidenceNow({ [evidenceId]: { ...(pick.snapshot as object), state: "present" } }) }));
      current
        .chain()
        .focus()
        .insertContent({
          type: "evidenceCite",
          attrs: { id: newBlockId(), evidenceId, page: pick.page, pinCite: pick.pinCite, quote: null, snapshot: pick.snapshot, origin: "HUMAN" },
        })
        .run();
      setPicker(null);
      return true;
    },
    [picker, exhibitsRef, matterId, id, exhibitList.data, client],
  );

  const context = useMemo<ComposerContextValue>(
    () => ({
      caseData,
      title: meta.title,
      format,
      editable,
      exhibits: exhibitLabels(exhibits),
      evidenceNow,
      citeForms: citationForms(citeFormInputs(copy)),
      openEvidence: (request) => ctx.quickLook("evidence", request.evidenceId, snapshotText(request.attrs.snapshot, "code") ?? "Evidence"),
      openAuthority: (request) => {
        const authorityId = textAttr(request.attrs, "authorityId");
        if (authorityId === null) return;
        ctx.openItem("authority", authorityId, textAttr(request.attrs, "name") ?? snapshotText(request.attrs.snapshot, "title") ?? "Authority");
      },
    }),
    [caseData, meta.title, format, editable, exhibits, evidenceNow, copy, ctx],
  );

  const exportItems = useMemo<MenuItem[]>(() => {
    const items: MenuItem[] = [];
    for (const entry of exportEntries(meta, slots.exportDocxLocally !== undefined)) {
      if (entry.separated) items.push("sep");
      items.push({
        label: entry.label,
        onSelect: () =>
          void runExport({
            matterId,
            documentId: id,
            meta,
            kind: entry.kind,
            flush,
            refresh: invalidateVersions,
            makeDocx: slots.exportDocxLocally
              ? () =>
                  slots.exportDocxLocally!({
                    content: editorRef.current?.state.doc.toJSON() as ComposerDoc,
                    format,
                    caseData: record.caseData,
                    title: meta.title,
                    exhibits: exhibitLabels(exhibitsRef.current),
                  })
              : undefined,
          }),
      });
    }
    return items;
  }, [meta, slots, matterId, id, flush, invalidateVersions, format, record.caseData, exhibitsRef]);

  // The toolbar's actions and the panel's host keep their identity while
  // what they stand for is the same, so the window's redraws for a page
  // count or a paste's progress do not draw the toolbar and the panel again.
  const insertCitation = useCallback(() => setPicker("cite"), []);
  const insertExhibit = useCallback(() => setPicker("exhibit"), []);
  const openFind = useCallback(() => setFindOpen(true), []);
  const openComments = useCallback(() => openComment(), [openComment]);
  const hasCommentsPanel = panels.some((candidate) => candidate.key === "comments" || candidate.key === "review");
  const panel = panels.find((candidate) => candidate.key === activePanel) ?? panels[0];
  const host = useMemo<PanelHost | null>(
    () =>
      editor && panel
        ? {
            ctx,
            documentId: id,
            meta: { ...meta, currentVersionId: shown.versionId, updatedAt: shown.savedAt, words },
            editor,
            doc: copy,
            format,
            caseData: record.caseData,
            canEdit: editable,
            save: flush,
            versions: versions.data,
            restore,
            openedComment,
          }
        : null,
    [editor, panel, ctx, id, meta, shown.versionId, shown.savedAt, words, copy, format, record.caseData, editable, flush, versions.data, restore, openedComment],
  );

  const openInWindow = () => {
    void saver.flush().finally(() => ctx.openWindow("document", id, meta.title));
  };

  if (refused) {
    return (
      <div className="empty composer-empty" role="alert">
        <div className="t">Can’t open this document</div>
      </div>
    );
  }

  const pageText = textHeight(format);
  const paper = paperStyle(format, pages.pages) as CSSProperties;
  const scaled: CSSProperties = {
    width: `${format.page.widthIn * pixelsPerInch * zoom}px`,
    height: `${Math.max(paperHeight, 1) * zoom}px`,
  };
  const lines = format.pleadingPaper ? format.pleadingPaper.linesPerPage : 0;

  const desk = (
    <div className="composer-desk" ref={deskRef} onScroll={measure} data-testid="composer-desk">
      <div className="composer-paper-box" style={scaled}>
        <div
          className={"composer-paper" + (lines > 0 ? " pleading" : "")}
          ref={paperRef}
          style={{ ...paper, transform: `scale(${zoom})` }}
          onMouseDown={onPaperDown}
          data-testid="composer-paper"
        >
          {lines > 0 ? <PleadingLines lines={lines} pages={pages.pages} topPx={format.margins.topIn * pixelsPerInch} pageText={pageText} /> : null}
          <PageBreaks format={format} pages={pages.pages} />
          <ComposerEditorContent editor={editor} document={opened} onContentError={refuse} />
        </div>
      </div>
    </div>
  );

  if (compact) {
    return (
      <ComposerContext.Provider value={context}>
        <div className="composer-win compact" ref={attachRoot} data-testid="composer-window">
          {desk}
        </div>
      </ComposerContext.Provider>
    );
  }

  const Toolbar = slots.Toolbar;
  const FindBar = slots.FindBar;
  const Ruler = slots.Ruler;
  const VersionsSheet = slots.VersionsSheet;
  const Picker = slots.Picker;

  const editingText = mayEdit
    ? !lock.state.checked
      ? "Opening…"
      : lock.state.mine
        ? "Editing — others read only"
        : `${lock.state.holder ?? "Someone"} is editing`
    : meta.status === "FILED"
      ? "Filed · read only"
      : "Read only";

  return (
    <ComposerContext.Provider value={context}>
      <div className="composer-win" ref={attachRoot} data-testid="composer-window">
        <div className="composer-head">
          <FileText className="i" aria-hidden />
          <div className="composer-title" title={meta.title}>
            {meta.title}
          </div>
          {matterName ? <div className="composer-matter">{" — " + matterName}</div> : null}
          <StatusPill status={meta.status} />
          {tracking ? <span className="pill violet">Tracking changes</span> : null}
          {!editable && lock.state.checked ? (
            <span className="pill slate" data-testid="composer-read-only">
              <Lock className="i" aria-hidden /> Read only
            </span>
          ) : null}
          <div className="composer-head-buttons">
            {VersionsSheet ? (
              <button type="button" className="btn secondary" onClick={() => setVersionsOpen(true)}>
                Versions
              </button>
            ) : null}
            {canExport && exportItems.length > 0 ? (
              <button
                type="button"
                className="btn secondary"
                aria-haspopup="menu"
                onClick={(event) => {
                  const box = event.currentTarget.getBoundingClientRect();
                  setExportMenu({ x: box.left, y: box.bottom + 2 });
                }}
              >
                Export <ChevronDown className="i" aria-hidden />
              </button>
            ) : null}
            <button type="button" className="btn secondary" aria-pressed={outlineShown} onClick={() => setOutlineShown((on) => !on)}>
              Outline
            </button>
            {panels.length > 0 ? (
              <button type="button" className="btn secondary" aria-pressed={panelsShown} onClick={() => setPanelsShown((on) => !on)}>
                Panels
              </button>
            ) : null}
            {mode === "tab" ? (
              <button type="button" className="btn secondary" onClick={openInWindow}>
                <ExternalLink className="i" aria-hidden /> Open in New Window
              </button>
            ) : null}
          </div>
        </div>
        {notice}
        {shown.banner ? (
          <div className="composer-banner" role="status">
            <span>{shown.banner}</span>
            {shown.state === "conflict" ? (
              <button type="button" className="btn" onClick={reload}>
                Reload
              </button>
            ) : null}
          </div>
        ) : null}
        {recovery.offer !== null && "copy" in recovery.offer ? (
          <div className="composer-banner" role="status" data-testid="composer-recovery">
            <span>{recoveryNotice(recovery.offer.copy.keptAt)}</span>
            <button type="button" className="btn" disabled={!editable || editor === null} onClick={() => editor && recovery.restore(editor)}>
              Restore
            </button>
            <button type="button" className="btn secondary" onClick={recovery.discard}>
              Discard
            </button>
          </div>
        ) : recovery.offer !== null ? (
          <div className="composer-banner" role="alert">
            <span>{recovery.offer.refused}</span>
            <button type="button" className="btn secondary" onClick={recovery.discard}>
              Dismiss
            </button>
          </div>
        ) : null}
        {Toolbar && editor ? (
          <Toolbar
            editor={editor}
            format={format}
            tracking={tracking}
            editable={editable}
            toggleTracking={toggleTracking}
            insertCitation={editable ? insertCitation : undefined}
            insertExhibit={editable ? insertExhibit : undefined}
            openFind={openFind}
            openComments={hasCommentsPanel ? openComments : undefined}
          />
        ) : null}
        {findOpen && FindBar && editor ? <FindBar editor={editor} editable={editable} onClose={() => setFindOpen(false)} /> : null}
        <div className="composer-body">
          {outlineShown ? <Outline editor={editor} ctx={ctx} outline={outline} exhibits={exhibitRowsShown} /> : null}
          <div className="composer-centre">
            {Ruler ? (
              <div className="composer-ruler-bar">
                <Ruler format={format} zoom={zoom} />
              </div>
            ) : null}
            {desk}
          </div>
          {panelsShown && panel && host ? (
            <aside className="composer-panels">
              <div className="composer-panel-tabs" role="tablist">
                {panels.map((candidate) => (
                  <button
                    type="button"
                    role="tab"
                    key={candidate.key}
                    aria-selected={candidate.key === panel.key}
                    className={candidate.key === panel.key ? "on" : ""}
                    onClick={() => setActivePanel(candidate.key)}
                  >
                    {candidate.label}
                  </button>
                ))}
              </div>
              <div className="composer-panel-body">
                <PanelBody Panel={panel.Panel} host={host} />
              </div>
            </aside>
          ) : null}
        </div>
        <div className="statusbar composer-status" data-testid="composer-status">
          <span>{`Page ${pages.page} of ${pages.pages}`}</span>
          <span>{`${formatNumber(words)} words`}</span>
          <span className="composer-editing">
            <span className={"dot " + (lock.state.mine ? "green" : "amber")} aria-hidden />
            {editingText}
          </span>
          {pasting !== null ? (
            <span className="composer-pasting" role="status" data-testid="composer-pasting">
              {`Pasting… ${Math.round(pasting * 100)}%`}
            </span>
          ) : null}
          <span data-testid="composer-save-state">{saveStateText(shown)}</span>
          {shown.unkept ? (
            <span className="composer-unkept" role="alert" data-testid="composer-unkept">
              {unkeptText}
            </span>
          ) : null}
          <span className="composer-format" title={format.sourceNote ?? undefined}>
            {format.label}
          </span>
          <span className="composer-zoom">
            <button type="button" className="icon-btn" aria-label="Zoom out" title="Zoom out" onClick={() => setZoom((z) => stepZoom(z, -1))}>
              <Minus className="i" aria-hidden />
            </button>
            <span>{zoomLabel(zoom)}</span>
            <button type="button" className="icon-btn" aria-label="Zoom in" title="Zoom in" onClick={() => setZoom((z) => stepZoom(z, 1))}>
              <Plus className="i" aria-hidden />
            </button>
          </span>
        </div>
        {exportMenu ? <ContextMenu x={exportMenu.x} y={exportMenu.y} items={exportItems} onClose={() => setExportMenu(null)} /> : null}
        {versionsOpen && VersionsSheet ? (
          <VersionsSheet
            matterId={matterId}
            documentId={id}
            editable={editable}
            versions={versions.data}
            saveVersion={async (label) => {
              const made = await saveVersion(label);
              if (made) setVersionsOpen(false);
              return made;
            }}
            restore={restore}
            onClose={() => setVersionsOpen(false)}
          />
        ) : null}
        {picker && Picker ? <Picker matterId={matterId} mode={picker} onPick={onPick} onClose={() => setPicker(null)} /> : null}
      </div>
    </ComposerContext.Provider>
  );
}

/** The active panel, drawn again only when its host changes (the panels follow the editor themselves). */
const PanelBody = memo(function PanelBody({ Panel, host }: { Panel: ComponentType<{ host: PanelHost }>; host: PanelHost }) {
  return <Panel host={host} />;
});

interface OutlineProps {
  editor: Editor | null;
  ctx: AreaContext;
  outline: ReturnType<typeof outlineRows>;
  exhibits: ReturnType<typeof exhibitRows>;
}

/** The outline and the cited exhibits beside the paper, drawn again only when their rows change. */
const Outline = memo(function Outline({ editor, ctx, outline, exhibits: exhibitRowsShown }: OutlineProps) {
  return (
    <nav className="composer-outline" aria-label="Outline">
      <div className="composer-outline-title">Outline</div>
      {outline.map((row) => (
        <button
          type="button"
          key={row.blockId + row.text}
          className={"composer-outline-row" + (row.special ? " special" : "")}
          style={{ paddingLeft: `${row.indent}px` }}
          onClick={() => editor && revealOutlineBlock(editor, row.blockId)}
        >
          {row.text}
        </button>
      ))}
      <div className="composer-outline-title">Exhibits</div>
      {exhibitRowsShown.length === 0 ? <div className="composer-outline-none">None</div> : null}
      {exhibitRowsShown.map((row) => (
        <button
          type="button"
          key={row.evidenceId}
          className="composer-outline-row"
          style={{ paddingLeft: "12px" }}
          onClick={() => ctx.quickLook("evidence", row.evidenceId, row.text)}
        >
          {row.text}
        </button>
      ))}
    </nav>
  );
});

/** Pleading paper: the line numbers down the left margin of every page (thousands on a long paper, drawn again only when they change). */
const PleadingLines = memo(function PleadingLines({ lines, pages, topPx, pageText }: { lines: number; pages: number; topPx: number; pageText: number }) {
  const step = pageText / lines;
  const numbers: { top: number; n: number }[] = [];
  for (let p = 0; p < pages; p += 1) for (let n = 1; n <= lines; n += 1) numbers.push({ top: topPx + p * pageText + (n - 1) * step, n });
  return (
    <div className="composer-pleading-lines" aria-hidden>
      {numbers.map((line, index) => (
        <span key={index} style={{ top: `${line.top}px`, height: `${step}px`, lineHeight: `${step}px` }}>
          {line.n}
        </span>
      ))}
    </div>
  );
});

/** The mark behind each page but the last, drawn again only when the page count changes. */
const PageBreaks = memo(function PageBreaks({ format, pages }: { format: ComposerDocumentRecord["format"]; pages: number }) {
  return (
    <>
      {pageBreakMarks(format, pages).map((mark) => (
        <div key={mark.number} className="composer-pagebreak" aria-hidden style={{ top: `${mark.top}px` }}>
          <span>{mark.number}</span>
        </div>
      ))}
    </>
  );
});
