// One capture-phase key listener on the window for the kit's overlays (sheets
// and context menus). Several can be open at once, a menu over a sheet; the
// newest layer sees a key first, and a key it takes reaches no other layer
// and no element of the page, so Escape closes only the topmost overlay.

export type KeyLayer = (event: KeyboardEvent) => boolean;

const layers: KeyLayer[] = [];

function dispatch(event: KeyboardEvent) {
  for (let index = layers.length - 1; index >= 0; index--) {
    if (layers[index](event)) {
      event.preventDefault();
      event.stopImmediatePropagation();
      return;
    }
  }
}

/** Adds a layer on top; the returned function removes it. */
export function pushKeyLayer(layer: KeyLayer): () => void {
  if (layers.length === 0) window.addEventListener("keydown", dispatch, true);
  layers.push(layer);
  return () => {
    const index = layers.lastIndexOf(layer);
    if (index >= 0) layers.splice(index, 1);
    if (layers.length === 0) window.removeEventListener("keydown", dispatch, true);
  };
}
