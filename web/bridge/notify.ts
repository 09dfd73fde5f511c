// Desktop notifications for work that finished while the user looked elsewhere.

import { loadNotification } from "./extensions";
import { aiNotificationsOn, uploadNotificationsOn } from "./storage";

export type NotificationKind = "upload" | "ai";

/**
 * Sends a desktop notification unless this window has the focus or the user
 * switched that kind off. Permission is asked for when not yet granted. Never
 * fails: a notification that cannot be sent is dropped.
 */
export async function notifyIfUnfocused(title: string, body: string, kind: NotificationKind = "upload"): Promise<void> {
  if (document.hasFocus()) return;
  if (kind === "upload" ? !uploadNotificationsOn() : !aiNotificationsOn()) return;
  await notify(title, body);
}

/**
 * Sends a desktop notification, which outlives the window that sent it. Permission is
 * asked for when not yet granted. Never fails: a notification that cannot be sent is dropped.
 */
export async function notify(title: string, body: string): Promise<void> {
  try {
    const notification = await loadNotification();
    let granted = await notification.isPermissionGranted();
    if (!granted) granted = (await notification.requestPermission()) === "granted";
    if (granted) await notification.sendNotification({ title, body });
  } catch {
    // No notification daemon, or permission refused by the system: nothing to tell.
  }
}
