// Files dragged onto the window from another program. The page never sees a
// dropped file's path itself: the shell reads the paths from the drop, lets the
// window use them and sends the "drag-drop" event, which this hook follows.

import { useEffect, useRef, useState } from "react";
import { Upload } from "lucide-react";
import { listen, type DragDropEvent } from "../../bridge";

export type { DragDropEvent };

/** True while files hover over the window; a drop with paths goes to `onDrop`. */
export function useFileDrop(onDrop: (paths: string[]) => void, enabled: boolean): boolean {
  const [hovering, setHovering] = useState(false);
  const latest = useRef(onDrop);
  latest.current = onDrop;

  useEffect(() => {
    if (!enabled) {
      setHovering(false);
      return;
    }
    return listen("drag-drop", (event) => {
      switch (event.type) {
        case "enter":
        case "over":
          setHovering(true);
          break;
        case "leave":
          setHovering(false);
          break;
        case "drop": {
          setHovering(false);
          const paths = event.paths.filter((path) => path !== "");
          if (paths.length > 0) latest.current(paths);
          break;
        }
      }
    });
  }, [enabled]);

  return hovering;
}

/** The full-window "Add to evidence" overlay while files hover; pointer events pass through. */
export function DropOverlay() {
  return (
    <div className="drop-overlay" aria-hidden="true">
      <div className="drop-box evidence-drop-box">
        <Upload size={26} strokeWidth={1.6} />
        <span>Add to evidence</span>
      </div>
    </div>
  );
}

/** The case window's drop part: the hook and its overlay. */
export function FileDrop({ enabled, onDrop }: { enabled: boolean; onDrop: (paths: string[]) => void }) {
  const hovering = useFileDrop(onDrop, enabled);
  return hovering ? <DropOverlay /> : null;
}
