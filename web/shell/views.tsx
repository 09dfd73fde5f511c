// The root component of each kind of window. The windows themselves come with
// their own areas; until one is built its window shows a plain line naming it,
// never a blank page.

import type { ReactElement } from "react";
import type { RootView } from "./routing";

function Placeholder({ name, detail }: { name: string; detail?: string }) {
  return (
    <main className="placeholder" data-view={name}>
      <h1>{name}</h1>
      {detail ? <p>{detail}</p> : null}
    </main>
  );
}

export function Launcher() {
  return <Placeholder name="Launcher" />;
}

export function CaseWindow({ matterId }: { matterId: string }) {
  return <Placeholder name="Case window" detail={`Case ${matterId}`} />;
}

export function ItemWindow({ matterId, kind, id }: { matterId: string; kind: string; id: string }) {
  return <Placeholder name="Item window" detail={`${kind} ${id} · case ${matterId}`} />;
}

export function PreferencesWindow() {
  return <Placeholder name="Preferences window" />;
}

export function NewCaseWindow() {
  return <Placeholder name="New case window" />;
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
    case "launcher":
      return <Launcher />;
  }
}
