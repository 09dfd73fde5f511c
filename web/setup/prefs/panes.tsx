// The panes of the preferences window, in tool-bar order, and the pane the
// window opens on.

import { Bot, Building2, HardDrive, KeyRound, Link, Monitor, Settings, User, type LucideIcon } from "lucide-react";
import type { ComponentType } from "react";
import { AccountPane } from "./AccountPane";
import { DevicesPane } from "./DevicesPane";
import { FirmPane } from "./FirmPane";
import { FilesPane } from "./FilesPane";
import { AiUsagePane } from "./AiUsagePane";
import { ConnectionsPane } from "./ConnectionsPane";
import { GeneralPane } from "./GeneralPane";
import { SecurityPane } from "./SecurityPane";

export type PaneKey = "general" | "account" | "security" | "devices" | "firm" | "files" | "ai" | "connections";

export interface PaneProps {
  /** The case the window was opened for, or null. */
  focusMatter: string | null;
}

export interface PreferencePane {
  key: PaneKey;
  label: string;
  icon: LucideIcon;
}

export const preferencePaneList: readonly PreferencePane[] = [
  { key: "general", label: "General", icon: Settings },
  { key: "account", label: "Account", icon: User },
  { key: "security", label: "Security", icon: KeyRound },
  { key: "devices", label: "Devices", icon: Monitor },
  { key: "firm", label: "Firm", icon: Building2 },
  { key: "files", label: "Files", icon: HardDrive },
  { key: "ai", label: "AI", icon: Bot },
  { key: "connections", label: "Connections", icon: Link },
];

export const preferencePanes: Readonly<Record<PaneKey, ComponentType<PaneProps>>> = {
  general: GeneralPane,
  account: AccountPane,
  security: SecurityPane,
  devices: DevicesPane,
  firm: FirmPane,
  files: FilesPane,
  ai: AiUsagePane,
  connections: ConnectionsPane,
};

function isPaneKey(value: string): value is PaneKey {
  return preferencePaneList.some((pane) => pane.key === value);
}

/**
 * The pane and case of the window's address. No pane, an empty one or one the
 * window doesn't know opens General; an empty case counts as none.
 */
export function paneFromAddress(params: URLSearchParams): { pane: PaneKey; focusMatter: string | null } {
  const pane = params.get("pane") ?? "";
  const matter = params.get("matter");
  return { pane: isPaneKey(pane) ? pane : "general", focusMatter: matter === null || matter === "" ? null : matter };
}
