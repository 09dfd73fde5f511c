// The root component of each kind of window. The preferences and new-case
// windows come with their own areas; until one is built its window shows a
// plain line naming it, never a blank page.

import { lazy, Suspense, type ReactElement } from "react";
import { CaseWindow } from "./case/CaseWindow";
import { ItemWindow } from "./item/ItemWindow";
import { Launcher } from "./launcher/Launcher";
import { useWindowParts } from "./areas/parts";
import type { RootView } from "./routing";

export { CaseWindow, ItemWindow, Launcher };

function Placeholder({ name, detail }: { name: string; detail?: string }) {
  return (
    <main className="placeholder" data-view={name}>
      <h1>{name}</h1>
      {detail ? <p>{detail}</p> : null}
    </main>
  );
}

export function PreferencesWindow() {
  const { PreferencesWindow: Window } = useWindowParts();
  return Window ? <Window /> : <Placeholder name="Preferences window" />;
}

export function NewCaseWindow() {
  const { NewCaseWindow: Window } = useWindowParts();
  return Window ? <Window /> : <Placeholder name="New case window" />;
}

// Test builds only; in a release build this is null and the gallery's module is never loaded.
const KitGallery =
  import.meta.env.VITE_QJ_TEST_HOOKS === "1" ? lazy(() => import("./kit/gallery/Gallery").then((module) => ({ default: module.KitGallery }))) : null;

/** Whether a root view draws anything of the window parts (areas, the case window's parts, the other windows' pages). */
export function showsWindowParts(route: RootView): boolean {
  return route.view === "case" || route.view === "item" || route.view === "prefs" || route.view === "newcase";
}

export function RootViewElement({ route }: { route: RootView }): ReactElement {
  switch (route.view) {
    case "case":
      return <CaseWindow matterId={route.matterId} />;
    case "item":
      return <ItemWindow matterId={route.matterId} kind={route.kind} id={route.id} />;
    case "prefs":
      return <PreferencesWindow />;
    case "newcase":
      return <NewCaseWindow />;
    case "kitgallery":
      return KitGallery ? (
        <Suspense fallback={null}>
          <KitGallery />
        </Suspense>
      ) : (
        <Launcher />
      );
    case "launcher":
      return <Launcher />;
  }
}
