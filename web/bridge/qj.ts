// The page-side object that the shell defines at document start, and the four
// calls every other bridge module goes through. This file is the only place in
// the web application that reads `window.__QJ__`.

import type { AppError } from "./errors";

/** The 29 commands of the shell, by their exact names. */
export type CommandName =
  | "open_case"
  | "open_item"
  | "show_cases"
  | "open_new_case"
  | "open_prefs"
  | "print_window"
  | "open_web"
  | "auth_sign_in"
  | "auth_sign_out"
  | "auth_restore"
  | "lock_idle"
  | "api_meta"
  | "api_request"
  | "api_fetch_file"
  | "drive_status"
  | "drive_allow"
  | "drive_add"
  | "drive_fingerprint"
  | "drive_path"
  | "drive_text"
  | "drive_read"
  | "drive_write"
  | "drive_reveal"
  | "save_text_file"
  | "save_bytes_file"
  | "api_upload"
  | "api_stream"
  | "api_multipart"
  | "api_save_file";

/** The framework operations that the windows are granted, by module. */
export interface FrameworkOperations {
  app: "bundle_type" | "identifier" | "name" | "register_listener" | "remove_listener" | "supports_multiple_windows" | "version";
  dialog: "message" | "open" | "save";
  event: "emit" | "emit_to" | "listen" | "unlisten";
  image: "from_bytes" | "from_path" | "new" | "rgba" | "size";
  menu:
    | "append"
    | "create_default"
    | "get"
    | "insert"
    | "is_checked"
    | "is_enabled"
    | "items"
    | "new"
    | "popup"
    | "prepend"
    | "remove"
    | "remove_at"
    | "set_accelerator"
    | "set_as_app_menu"
    | "set_as_help_menu_for_nsapp"
    | "set_as_window_menu"
    | "set_as_windows_menu_for_nsapp"
    | "set_checked"
    | "set_enabled"
    | "set_icon"
    | "set_text"
    | "text";
  notification:
    | "batch"
    | "cancel"
    | "check_permissions"
    | "create_channel"
    | "delete_channel"
    | "get_active"
    | "get_pending"
    | "is_permission_granted"
    | "list_channels"
    | "notify"
    | "permission_state"
    | "register_action_types"
    | "register_listener"
    | "remove_active"
    | "remove_listener"
    | "request_permission"
    | "show";
  path: "basename" | "dirname" | "extname" | "is_absolute" | "join" | "normalize" | "resolve" | "resolve_directory";
  process: "restart";
  resources: "close";
  tray:
    | "get_by_id"
    | "new"
    | "remove_by_id"
    | "set_icon"
    | "set_icon_as_template"
    | "set_icon_with_as_template"
    | "set_menu"
    | "set_show_menu_on_left_click"
    | "set_temp_dir_path"
    | "set_title"
    | "set_tooltip"
    | "set_visible";
  updater: "check" | "download" | "download_and_install" | "install";
  webview: "create_webview_window" | "get_all_webviews" | "internal_toggle_devtools" | "webview_position" | "webview_size";
  window:
    | "activity_name"
    | "available_monitors"
    | "close"
    | "current_monitor"
    | "cursor_position"
    | "destroy"
    | "get_all_windows"
    | "hide"
    | "inner_position"
    | "inner_size"
    | "internal_toggle_maximize"
    | "is_always_on_top"
    | "is_closable"
    | "is_decorated"
    | "is_enabled"
    | "is_focused"
    | "is_fullscreen"
    | "is_maximizable"
    | "is_maximized"
    | "is_minimizable"
    | "is_minimized"
    | "is_resizable"
    | "is_visible"
    | "monitor_from_point"
    | "outer_position"
    | "outer_size"
    | "primary_monitor"
    | "request_user_attention"
    | "scale_factor"
    | "scene_identifier"
    | "set_badge_count"
    | "set_focus"
    | "set_theme"
    | "set_title"
    | "show"
    | "start_dragging"
    | "theme"
    | "title"
    | "toggle_maximize"
    | "unminimize";
}

export type FrameworkModule = keyof FrameworkOperations;

// ---- Events ----
//
// The contract of every event that reaches the pages, written down once. The
// shell (and another window through `emit`) sends an event name and a JSON
// payload; the injected script hands each listener the envelope `{event,
// payload, id}`; `listen` below hands handlers the payload alone, decoded
// against this table. A payload that does not fit its event is dropped before
// any handler sees it, so handlers never meet a shape they were not written for.

/** Progress of one `api_upload`, sent to every window. */
export interface UploadProgress {
  id: string;
  stage: "hashing" | "sending" | "waiting" | "finishing" | "done";
  sent: number;
  total: number;
}

/** One server-sent event of an `api_stream`, sent to the invoking window. */
export interface StreamEvent {
  id: string;
  event: string;
  data: unknown;
}

/** A point in the window, in CSS pixels from its top left corner. */
export interface DropPosition {
  x: number;
  y: number;
}

/**
 * Files dragged from another program over this window: "enter" with the paths
 * they carry, "over" as they move, "leave" when they go without a drop, and
 * "drop" with the paths, which the shell has then allowed for reading. The
 * shell sends the pointer's position with all but "leave"; nothing here needs it.
 */
export type DragDropEvent =
  | { type: "enter"; paths: string[]; position?: DropPosition }
  | { type: "over"; position?: DropPosition }
  | { type: "drop"; paths: string[]; position?: DropPosition }
  | { type: "leave" };

export interface MattersChanged {
  matterId: string | null;
  from: string;
}

/** What the injected bridge hands each listener. */
export interface ShellEnvelope {
  event: string;
  payload: unknown;
  id?: number;
}

/** Events that reach the pages, with their payloads. */
export interface ShellEvents {
  /** The chosen menu item's id, such as "edit.find"; sent to every window. */
  menu: string;
  upload: UploadProgress;
  stream: StreamEvent;
  /** Sent to the window the files hover over or fall on. */
  "drag-drop": DragDropEvent;
  /** The idle lock has signed out and shown the main window; no payload. */
  "signed-out-idle": null;
  /**
   * A window changed records on the service: those of one matter, or (matter
   * null) others, such as the account. Without a payload: a window created a
   * case. `from` names the sending page, which has already read again.
   */
  "matters-changed": MattersChanged | null;
  /**
   * Sent to a window whose page listens for it at the shell (`event.listen`)
   * instead of
   * closing it; the page destroys the window when its pending work is sent.
   */
  "close-requested": null;
}

export type ShellEventName = keyof ShellEvents;

type Decoder<T> = (payload: unknown) => T | undefined;

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string";
const isCount = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;
const isPaths = (value: unknown): value is string[] => Array.isArray(value) && value.every(isText);
const isPosition = (value: unknown): value is DropPosition => isObject(value) && typeof value.x === "number" && typeof value.y === "number";
const uploadStages: ReadonlySet<unknown> = new Set<UploadProgress["stage"]>(["hashing", "sending", "waiting", "finishing", "done"]);

/** For each event, its payload as handlers receive it, or undefined for one that does not fit. */
export const shellEventDecoders: { readonly [E in ShellEventName]: Decoder<ShellEvents[E]> } = {
  menu: (payload) => (isText(payload) ? payload : undefined),
  upload: (payload) =>
    isObject(payload) && isText(payload.id) && uploadStages.has(payload.stage) && isCount(payload.sent) && isCount(payload.total)
      ? { id: payload.id, stage: payload.stage as UploadProgress["stage"], sent: payload.sent, total: payload.total }
      : undefined,
  stream: (payload) =>
    isObject(payload) && isText(payload.id) && isText(payload.event) ? { id: payload.id, event: payload.event, data: payload.data } : undefined,
  "drag-drop": (payload) => {
    if (!isObject(payload)) return undefined;
    const { type, paths, position } = payload;
    if (type === "leave") return { type };
    if (position !== undefined && !isPosition(position)) return undefined;
    const at = position === undefined ? {} : { position };
    if (type === "over") return { type, ...at };
    if ((type === "enter" || type === "drop") && isPaths(paths)) return { type, paths, ...at };
    return undefined;
  },
  "signed-out-idle": () => null,
  "matters-changed": (payload) =>
    isObject(payload) && isText(payload.from) && (payload.matterId === null || isText(payload.matterId))
      ? { matterId: payload.matterId, from: payload.from }
      : null,
  "close-requested": () => null,
};

/**
 * The object the shell injects. A rejection is exactly what the shell sent:
 * the error value's JSON form for data commands, a plain text for the window
 * commands and `open_web`, the framework's own text for a refused operation.
 */
export interface QjBridge {
  /**
   * `onHead`, when given, may be called once before the answer resolves with
   * the plain members at the end of a large object answer (texts, numbers,
   * true, false, null after its last array or object), as the shell sends
   * them ahead of it.
   */
  invoke(command: string, args: Record<string, unknown>, onHead?: (head: Readonly<Record<string, unknown>>) => void): Promise<unknown>;
  op(module: string, operation: string, args?: Record<string, unknown>): Promise<unknown>;
  /**
   * The handler receives the shell's envelope `{event, payload, id}`; the
   * returned function removes it.
   */
  listen(event: string, handler: (envelope: ShellEnvelope) => void): () => void;
  /** Without a target label the event goes to every window. */
  emit(event: string, payload?: unknown, targetLabel?: string): Promise<void> | void;
  /** The asset-protocol URL of a local file. */
  assetUrl(path: string): string;
}

declare global {
  interface Window {
    __QJ__?: QjBridge;
  }
}

function shell(): QjBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__QJ__;
}

/** True when the page runs inside the desktop program (the bridge is present). */
export function isDesktop(): boolean {
  return shell() != null;
}

/**
 * What a call answers when the page was opened outside the program (in a plain
 * browser or a test without a stand-in): an error value, so views show a sentence
 * rather than break.
 */
export const noShellError: Readonly<AppError> = Object.freeze({
  status: 0,
  code: "no_shell",
  message: "This page works only inside the Quorva Jyx program.",
});

export interface InvokeOptions {
  /**
   * Called at most once, before the answer resolves, with the plain members at
   * the end of a large object answer that the shell sends ahead of it (a list
   * page's cursor and count), so that the next step can start while the answer
   * is still being read. Not called for a small answer nor for a failure.
   */
  onHead?: (head: Readonly<Record<string, unknown>>) => void;
}

/** Invokes one of the shell's commands; the rejection is the shell's, unchanged. */
export function invoke<T = unknown>(command: CommandName, args: Record<string, unknown> = {}, options: InvokeOptions = {}): Promise<T> {
  const qj = shell();
  if (!qj) return Promise.reject({ ...noShellError });
  return (options.onHead ? qj.invoke(command, args, options.onHead) : qj.invoke(command, args)) as Promise<T>;
}

/** Calls a framework operation granted to the windows. */
export function op<M extends FrameworkModule, T = unknown>(
  module: M,
  operation: FrameworkOperations[M],
  args: Record<string, unknown> = {},
): Promise<T> {
  const qj = shell();
  if (!qj) return Promise.reject({ ...noShellError });
  return qj.op(module, operation, args) as Promise<T>;
}

/**
 * Listens to an event of the shell or of another window; returns the unlisten
 * function. The handler receives the payload, decoded against the event table
 * (an envelope or payload that does not fit is ignored). A handler that throws
 * does not stop the others: its error is reported on its own.
 */
export function listen<E extends ShellEventName>(event: E, handler: (payload: ShellEvents[E]) => void): () => void {
  const qj = shell();
  if (!qj) return () => {};
  const decode = shellEventDecoders[event] as Decoder<ShellEvents[E]>;
  const deliver = (raw: unknown) => {
    const payload = decode(raw);
    if (payload === undefined) return;
    try {
      handler(payload);
    } catch (error) {
      setTimeout(() => {
        throw error;
      });
    }
  };
  const unlisten = qj.listen(event, (envelope) => {
    if (isObject(envelope) && envelope.event === event) deliver(envelope.payload);
  });
  if (event !== "stream") return unlisten;
  // The shell sends a stream's events in batches, at most one a frame: the
  // array of "stream-batch". Each reaches the handler as a "stream" event of
  // its own, in order.
  const unlistenBatches = qj.listen(streamBatchEvent, (envelope) => {
    if (!isObject(envelope) || envelope.event !== streamBatchEvent || !Array.isArray(envelope.payload)) return;
    for (const raw of envelope.payload) deliver(raw);
  });
  return () => {
    unlisten();
    unlistenBatches();
  };
}

const streamBatchEvent = "stream-batch";

/** Sends an event to every window, or to the window with `targetLabel`. */
export async function emit<E extends ShellEventName>(event: E, payload?: ShellEvents[E], targetLabel?: string): Promise<void> {
  const qj = shell();
  if (!qj) throw { ...noShellError };
  await qj.emit(event, payload ?? null, targetLabel);
}

/** The URL under which the web view may load a local file. */
export function assetUrl(path: string): string {
  const qj = shell();
  if (!qj) throw { ...noShellError };
  return qj.assetUrl(path);
}
