// The web view's own context menu (Reload, Inspect, Back) makes no sense in a
// desktop window. It stays only where it is useful: text fields and text the
// user may copy. The application's own menus are opened by the views.

const keepsNativeMenu = "input, textarea, .selectable";

export function allowsNativeContextMenu(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return element !== null && element.closest(keepsNativeMenu) !== null;
}

export function installContextMenuGuard(target: Window = window): () => void {
  const onContextMenu = (event: MouseEvent) => {
    if (!allowsNativeContextMenu(event.target)) event.preventDefault();
  };
  target.addEventListener("contextmenu", onContextMenu);
  return () => target.removeEventListener("contextmenu", onContextMenu);
}
