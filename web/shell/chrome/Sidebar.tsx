// The case window's sidebar: the rail of groups with settings and the user's
// menu, and the panel of the selected group's areas with the count list.

import { Briefcase, ChevronRight, Files, FolderSearch, NotebookPen, Settings, type LucideIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { modKeyLabel, openPreferences, readSetting, storageKeys, writeSetting } from "../../bridge";
import { initials } from "../format";
import { ContextMenu } from "../kit/ContextMenu";
import type { MenuItem } from "../kit/menuModel";
import { roleLabels } from "../labels";
import type { NavigationGroup } from "../navigation";
import { countTitle, romanNumeral } from "./numbers";
import { allowedAreas, badgeCount, countListShown, currentGroup, groupHasNews, shownGroups } from "./sidebarModel";

export const groupIcons: Readonly<Record<NavigationGroup, LucideIcon>> = {
  Case: Briefcase,
  Proof: Files,
  Discovery: FolderSearch,
  Work: NotebookPen,
};

export interface SidebarMatter {
  id: string;
  role: string;
  badges?: Readonly<Record<string, unknown>>;
}

export interface SidebarCount {
  number: number;
  title: string;
}

export interface SidebarProps {
  matter: SidebarMatter;
  counts: readonly SidebarCount[];
  me: { name: string } | null;
  activeArea: string | null;
  activeCount: number | null;
  open: boolean;
  can: (capability: string) => boolean;
  onToggle: (open: boolean) => void;
  onOpen: (area: string) => void;
  onOpenCount: (number: number, title: string) => void;
  onSignOut: () => void;
}

const numberFormat = new Intl.NumberFormat();

export function Sidebar({ matter, counts, me, activeArea, activeCount, open, can, onToggle, onOpen, onOpenCount, onSignOut }: SidebarProps) {
  const current = currentGroup(activeArea, activeCount);
  const [selected, setSelected] = useState<NavigationGroup>(current ?? "Case");
  useEffect(() => {
    if (current !== null) setSelected(current);
  }, [current]);

  const [countsShown, setCountsShown] = useState(() => countListShown(readSetting(storageKeys.navCounts)));
  const toggleCounts = () => {
    const next = !countsShown;
    writeSetting(storageKeys.navCounts, next ? "open" : "closed");
    setCountsShown(next);
  };

  const avatarRef = useRef<HTMLButtonElement>(null);
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const openSettings = () => void openPreferences(null, matter.id).catch(() => {});

  const groups = shownGroups(can);
  const areas = allowedAreas(can).filter((area) => area.group === selected);

  const pressGroup = (group: NavigationGroup) => {
    if (group === selected && open) {
      onToggle(false);
      return;
    }
    setSelected(group);
    onToggle(true);
  };

  const menuItems: MenuItem[] = me
    ? [
        { label: `${me.name} · ${roleLabels[matter.role] ?? matter.role}`, disabled: true, onSelect: () => {} },
        "sep",
        { label: "Settings…", shortcut: `${modKeyLabel},`, onSelect: openSettings },
        { label: "Sign Out", onSelect: onSignOut },
      ]
    : [];

  return (
    <div className="sidebar" data-testid="sidebar">
      <nav className="rail" aria-label="Sections">
        {groups.map((group) => {
          const Icon = groupIcons[group];
          const isOpen = group === selected && open;
          return (
            <button
              key={group}
              type="button"
              className={isOpen ? "rail-btn on" : "rail-btn"}
              title={group}
              aria-label={group}
              aria-pressed={isOpen}
              onClick={() => pressGroup(group)}
            >
              <Icon className="i" aria-hidden />
              {!isOpen && groupHasNews(group, matter.badges, can) ? <span className="rail-dot" data-testid="rail-dot" /> : null}
            </button>
          );
        })}
        <div className="rail-spacer" />
        <button type="button" className="rail-btn" title="Settings" aria-label="Settings" onClick={openSettings}>
          <Settings className="i" aria-hidden />
        </button>
        {me ? (
          <button
            ref={avatarRef}
            type="button"
            className="rail-btn rail-avatar"
            title={me.name}
            aria-label={me.name}
            aria-haspopup="menu"
            onClick={() => {
              const box = avatarRef.current?.getBoundingClientRect();
              setMenuAt({ x: (box?.right ?? 0) + 6, y: box?.top ?? 0 });
            }}
          >
            <span className="avatar">{initials(me.name)}</span>
          </button>
        ) : null}
      </nav>
      {open ? (
        <nav className="sect-panel" aria-label={selected}>
          <h2 className="panel-head">{selected}</h2>
          <div className="panel-list">
            {areas.map((area) => {
              const Icon = area.icon;
              const count = badgeCount(area, matter.badges);
              const withCounts = area.id === "counts" && counts.length > 0;
              return (
                <div key={area.id}>
                  <div className={["nav-item", area.id === activeArea ? "on" : "", withCounts && countsShown ? "open" : ""].filter(Boolean).join(" ")}>
                    <button type="button" className="chrome-nav-open" aria-current={area.id === activeArea ? "page" : undefined} onClick={() => onOpen(area.id)}>
                      <Icon className="i" aria-hidden />
                      <span className="label">{area.label}</span>
                      {count > 0 ? <span className="count">{numberFormat.format(count)}</span> : null}
                    </button>
                    {withCounts ? (
                      <button
                        type="button"
                        className={countsShown ? "disclose open" : "disclose"}
                        aria-label={countsShown ? "Hide counts" : "Show counts"}
                        aria-expanded={countsShown}
                        onClick={toggleCounts}
                      >
                        <ChevronRight aria-hidden />
                      </button>
                    ) : null}
                  </div>
                  {withCounts && countsShown
                    ? counts.map((count) => (
                        <button
                          key={count.number}
                          type="button"
                          className={count.number === activeCount ? "nav-item sub on" : "nav-item sub"}
                          title={countTitle(count.number, count.title)}
                          aria-current={count.number === activeCount ? "page" : undefined}
                          onClick={() => onOpenCount(count.number, count.title)}
                        >
                          <span className="num">{romanNumeral(count.number)}</span>
                          <span className="label">{count.title}</span>
                        </button>
                      ))
                    : null}
                </div>
              );
            })}
          </div>
        </nav>
      ) : null}
      {menuAt ? <ContextMenu x={menuAt.x} y={menuAt.y} items={menuItems} onClose={() => setMenuAt(null)} /> : null}
    </div>
  );
}
