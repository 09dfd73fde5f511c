// The page-side interfaces of the framework's extensions, each loaded on first
// use. Nothing else imports the modules under ext/, so each stays a chunk of
// its own that a window requests only when it needs it.

export const loadDialog = () => import("./ext/dialog");
export const loadNotification = () => import("./ext/notification");
export const loadUpdater = () => import("./ext/updater");
export const loadProcess = () => import("./ext/process");
export const loadPath = () => import("./ext/path");
