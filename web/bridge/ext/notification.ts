// Page-side interface of desktop notifications. Loaded on first use, so it is a
// chunk of its own.

import { op } from "../qj";

export type PermissionState = "granted" | "denied" | "default";

export async function isPermissionGranted(): Promise<boolean> {
  return (await op<"notification", unknown>("notification", "is_permission_granted")) === true;
}

export async function requestPermission(): Promise<PermissionState> {
  const answer = await op<"notification", unknown>("notification", "request_permission");
  return answer === "granted" || answer === "denied" ? answer : "default";
}

export interface NotificationContent {
  title: string;
  body?: string;
}

export function sendNotification(content: NotificationContent): Promise<void> {
  return op("notification", "notify", { title: content.title, body: content.body ?? "" });
}
