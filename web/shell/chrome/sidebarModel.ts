// What the sidebar shows: the allowed areas, the groups that hold any, which
// group is current and which carry news. Pure, over the navigation table.

import { areaAllowed, navigationArea, navigationAreas, navigationGroups, type NavigationArea, type NavigationGroup } from "../navigation";

type Can = (capability: string) => boolean;

export function allowedAreas(can: Can): NavigationArea[] {
  return navigationAreas.filter((area) => areaAllowed(area, can));
}

/** The groups that hold at least one allowed area, in their fixed order. */
export function shownGroups(can: Can): NavigationGroup[] {
  const allowed = allowedAreas(can);
  return navigationGroups.filter((group) => allowed.some((area) => area.group === group));
}

/** The active area's group; "Case" for an active count; otherwise none. */
export function currentGroup(activeArea: string | null, activeCount: number | null): NavigationGroup | null {
  if (activeArea !== null) return navigationArea(activeArea)?.group ?? null;
  return activeCount !== null ? "Case" : null;
}

export function badgeCount(area: NavigationArea, badges: Readonly<Record<string, unknown>> | undefined): number {
  if (!area.badge || !badges) return 0;
  const value = badges[area.badge];
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** The sum of the group's badge counters (allowed areas only) is above 0. */
export function groupHasNews(group: NavigationGroup, badges: Readonly<Record<string, unknown>> | undefined, can: Can): boolean {
  return allowedAreas(can)
    .filter((area) => area.group === group)
    .reduce((sum, area) => sum + badgeCount(area, badges), 0) > 0;
}

/** "closed" hides the count list; anything else shows it. */
export function countListShown(stored: string | null): boolean {
  return stored !== "closed";
}
