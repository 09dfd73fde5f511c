// The native menu's commands, as a hook for views.

import { useEffect, useLayoutEffect, useRef } from "react";
import { listen } from "./qj";

/**
 * Calls the handler with the id of each chosen menu item ("edit.find"), but only
 * while this page's document has the focus, so that of all open windows only the
 * focused one acts. The latest handler is used; the listener lives from mount to
 * unmount.
 */
export function useMenuCommand(handler: (id: string) => void): void {
  const latest = useRef(handler);
  useLayoutEffect(() => {
    latest.current = handler;
  });
  useEffect(
    () =>
      listen("menu", (id) => {
        if (typeof id === "string" && document.hasFocus()) latest.current(id);
      }),
    [],
  );
}

/**
 * One window's menu commands: menu id → what that window does with it, given
 * the window's own actions. Ids a table lacks do nothing in that window.
 */
export type MenuCommands<W> = Readonly<Record<string, (window: W) => void>>;

/** Runs the command of one menu id from a window's table. */
export function runMenuCommand<W>(commands: MenuCommands<W>, id: string, window: W): void {
  if (Object.hasOwn(commands, id)) commands[id](window);
}

/** The three appearance commands every window answers. */
export const themeMenuIds = {
  "view.theme.system": "system",
  "view.theme.light": "light",
  "view.theme.dark": "dark",
} as const;
