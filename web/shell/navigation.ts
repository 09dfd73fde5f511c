// The case window's navigation areas, in sidebar order, with the capability a
// user needs (any one of) to see each.

import {
  ArrowLeftRight,
  BookOpen,
  Clock,
  DollarSign,
  FileText,
  Inbox,
  LayoutDashboard,
  ListChecks,
  Network,
  Package,
  PenLine,
  Scale,
  ScrollText,
  Search,
  Sparkles,
  Timer,
  TriangleAlert,
  User,
  Users,
  type LucideIcon,
} from "lucide-react";

export type NavigationGroup = "Case" | "Proof" | "Discovery" | "Work";

export const navigationGroups: readonly NavigationGroup[] = ["Case", "Proof", "Discovery", "Work"];

export interface NavigationArea {
  id: string;
  label: string;
  group: NavigationGroup;
  icon: LucideIcon;
  /** Shown only on the placeholder of an area that has no view yet. */
  phase: number;
  /** The counter in the matter detail's `badges` shown beside the label. */
  badge?: string;
  /** The user needs any one of these capabilities. */
  needs?: readonly string[];
}

export const navigationAreas: readonly NavigationArea[] = [
  { id: "overview", label: "Overview", group: "Case", icon: LayoutDashboard, phase: 1 },
  { id: "counts", label: "Counts", group: "Case", icon: Scale, phase: 2 },
  { id: "facts", label: "Facts", group: "Case", icon: ListChecks, phase: 2 },
  { id: "issues", label: "Issues", group: "Case", icon: TriangleAlert, phase: 2 },
  { id: "contradictions", label: "Contradictions", group: "Case", icon: ArrowLeftRight, phase: 2 },
  { id: "review", label: "Review queue", group: "Case", icon: Sparkles, phase: 3, badge: "review", needs: ["ai.query"] },
  { id: "evidence", label: "Evidence", group: "Proof", icon: FileText, phase: 1, badge: "evidence" },
  { id: "witnesses", label: "Witnesses", group: "Proof", icon: Users, phase: 2 },
  { id: "people", label: "People", group: "Proof", icon: User, phase: 2, badge: "unresolved" },
  { id: "affidavits", label: "Affidavits", group: "Proof", icon: ScrollText, phase: 2, badge: "affidavits" },
  { id: "timeline", label: "Timeline", group: "Proof", icon: Clock, phase: 2 },
  { id: "transactions", label: "Transactions", group: "Proof", icon: DollarSign, phase: 2 },
  { id: "damages", label: "Damages", group: "Proof", icon: DollarSign, phase: 2 },
  { id: "graph", label: "Case graph", group: "Proof", icon: Network, phase: 2 },
  { id: "gaps", label: "Gaps", group: "Discovery", icon: Search, phase: 2, badge: "gaps" },
  { id: "requests", label: "Requests", group: "Discovery", icon: Inbox, phase: 2 },
  { id: "disclosures", label: "Disclosures", group: "Discovery", icon: FileText, phase: 2 },
  { id: "productions", label: "Productions", group: "Discovery", icon: Package, phase: 2 },
  { id: "pleadings", label: "Pleadings", group: "Discovery", icon: ScrollText, phase: 2 },
  { id: "composer", label: "Composer", group: "Work", icon: PenLine, phase: 4, needs: ["composer.read", "composer.review"] },
  { id: "authority", label: "Authority", group: "Work", icon: BookOpen, phase: 2, needs: ["authority.read"] },
  { id: "time", label: "Time", group: "Work", icon: Timer, phase: 3, needs: ["time.record"] },
];

export function navigationArea(id: string): NavigationArea | undefined {
  return navigationAreas.find((area) => area.id === id);
}

/** True when the area needs nothing, or the user holds any one capability it needs. */
export function areaAllowed(area: NavigationArea, can: (capability: string) => boolean): boolean {
  return !area.needs || area.needs.some((capability) => can(capability));
}
