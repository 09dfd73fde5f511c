// What the launcher does with each menu command. The shell itself shows this
// window for "file.cases" and opens the new-case window for "file.new_case";
// the launcher adds nothing to those.

import { themeMenuIds, type MenuCommands } from "../../bridge";
import { setTheme } from "../theme";

/** The launcher as its menu commands see it. */
export interface LauncherActions {
  signOut(): void;
}

export const launcherMenuCommands: MenuCommands<LauncherActions> = {
  "file.sign_out": (w) => w.signOut(),
  ...Object.fromEntries(Object.entries(themeMenuIds).map(([id, theme]) => [id, () => setTheme(theme)])),
};
