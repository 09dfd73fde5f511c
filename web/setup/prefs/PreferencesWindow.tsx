// The preferences window: a title strip and the pane tool bar (together the
// window's drag region), then the active pane. The pane and case come from
// the address once; choosing another pane keeps the address, and a pane's
// state lives only while it is shown.

import { useEffect, useState } from "react";
import { dragRegionAttribute, isMac, queryParams, runMenuCommand, setWindowTitle, useMenuCommand } from "../../bridge";
import { IdleLock, Notices } from "../../shell";
import { paneFromAddress, preferencePaneList, preferencePanes, type PaneKey } from "./panes";
import { prefsMenuCommands } from "./prefsCommands";

export function PreferencesWindow() {
  const [start] = useState(() => paneFromAddress(queryParams()));
  const [active, setActive] = useState<PaneKey>(start.pane);
  const label = preferencePaneList.find((pane) => pane.key === active)?.label ?? "";

  useEffect(() => {
    document.title = label;
    void setWindowTitle(label).catch(() => {});
  }, [label]);

  useMenuCommand((id) => runMenuCommand(prefsMenuCommands, id, undefined));

  const Pane = preferencePanes[active];
  const drag = { [dragRegionAttribute]: "" };
  return (
    <div className="window prefs" data-testid="prefs-window" data-pane={active}>
      <header className={isMac ? "prefs-title mac" : "prefs-title"} {...drag}>
        {label}
      </header>
      <nav className="prefs-tools" aria-label="Settings" {...drag}>
        {preferencePaneList.map(({ key, label: paneLabel, icon: Icon }) => (
          <button
            key={key}
            type="button"
            className={key === active ? "prefs-tool on" : "prefs-tool"}
            aria-pressed={key === active}
            onClick={() => setActive(key)}
          >
            <Icon aria-hidden />
            <span>{paneLabel}</span>
          </button>
        ))}
      </nav>
      <main className="prefs-body">
        <Pane key={active} focusMatter={start.focusMatter} />
      </main>
      <Notices />
      <IdleLock />
    </div>
  );
}
