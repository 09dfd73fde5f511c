// CONTEXT: web/bridge is the web application's only way to the native shell. It
// wraps the page-side object that the shell defines at document start
// (`window.__QJ__`: invoke, op, listen, emit, assetUrl; typed in qj.ts), the API
// client that carries every request to the web service through `api_request`,
// the window, file and dialog commands, desktop notifications, and the settings
// kept in local storage. The framework extensions' page-side interfaces live in
// ext/ and are loaded on first use (extensions.ts). Rejections pass through
// unchanged: the error value `{status, code, message, duplicateOf?}` or a plain
// text; callers turn them into sentences with `errorMessage`.
// Imports: nothing of the application. React only for `useMenuCommand`.
// Not here: query caching, toasts, anything drawn (web/shell).
// Tests: *.test.ts beside each module, on the stand-in of testing.ts.

export * from "./api";
export * from "./commands";
export * from "./connection";
export * from "./errors";
export * from "./menu";
export * from "./notify";
export * from "./platform";
export * from "./storage";
export * from "./window";
export { assetUrl, emit, invoke, isDesktop, listen, noShellError, op } from "./qj";
export type {
  CommandName,
  DragDropEvent,
  DropPosition,
  FrameworkModule,
  FrameworkOperations,
  QjBridge,
  ShellEventName,
  MattersChanged,
  ShellEvents,
  StreamEvent,
  UploadProgress,
} from "./qj";
export { loadDialog, loadNotification, loadPath, loadProcess, loadUpdater } from "./extensions";
