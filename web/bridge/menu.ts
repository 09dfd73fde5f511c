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
