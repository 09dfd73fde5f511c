// What the preferences window does with each menu command; every other id
// does nothing here. Undo and Redo walk this window's history as in the case
// windows: the menu takes the shortcut before the page, so without them a
// field's own undo would never run either.

import { closeWindow, themeMenuIds, type MenuCommands } from "../../bridge";
import { redoLast, undoLast } from "../../shell/kit";
import { chooseTheme } from "./theme";

const close = () => void closeWindow().catch(() => {});

export const prefsMenuCommands: MenuCommands<void> = {
  "file.close_tab": close,
  "file.close_window": close,
  "edit.undo": () => undoLast(),
  "edit.redo": () => redoLast(),
  ...Object.fromEntries(Object.entries(themeMenuIds).map(([id, theme]) => [id, () => chooseTheme(theme)])),
};
