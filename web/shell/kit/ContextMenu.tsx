import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { pushKeyLayer } from "./keyLayers";
import { isEnabledAction, placeMenu, stepActive, type MenuItem } from "./menuModel";

export interface ContextMenuProps {
  /** Window coordinates of the press that opened the menu. */
  x: number;
  y: number;
  items: readonly MenuItem[];
  /** The menu must close: the owner stops rendering it. */
  onClose: () => void;
}

export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const [active, setActive] = useState<number | null>(null);

  // The latest items and callbacks, read by the window listeners below,
  // which are registered once for the menu's life.
  const latest = useRef({ items, onClose, active });
  latest.current = { items, onClose, active };

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    const box = menu.getBoundingClientRect();
    setPosition(
      placeMenu({ x, y, width: box.width, height: box.height, viewportWidth: window.innerWidth, viewportHeight: window.innerHeight }),
    );
  }, [x, y]);

  const choose = (index: number) => {
    const item = latest.current.items[index];
    if (!isEnabledAction(item)) return;
    latest.current.onClose();
    item.onSelect();
  };

  useEffect(() => {
    const removeKeys = pushKeyLayer((event) => {
      const { items: current, active: activeIndex } = latest.current;
      switch (event.key) {
        case "Escape":
          latest.current.onClose();
          return true;
        case "ArrowDown":
        case "ArrowUp": {
          const next = stepActive(current, activeIndex, event.key === "ArrowDown" ? 1 : -1);
          if (next !== null) setActive(next);
          return true;
        }
        case "Enter":
          if (activeIndex !== null) choose(activeIndex);
          return true;
        default:
          return false;
      }
    });
    const closeOnOutsidePress = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) latest.current.onClose();
    };
    const close = () => latest.current.onClose();
    window.addEventListener("mousedown", closeOnOutsidePress, true);
    window.addEventListener("blur", close);
    window.addEventListener("resize", close);
    return () => {
      removeKeys();
      window.removeEventListener("mousedown", closeOnOutsidePress, true);
      window.removeEventListener("blur", close);
      window.removeEventListener("resize", close);
    };
    // The listeners read everything through the ref, so they live as long as the menu.
  }, []);

  return createPortal(
    <div
      ref={menuRef}
      className="ctxmenu"
      role="menu"
      style={position ? { left: position.left, top: position.top } : { left: x, top: y, visibility: "hidden" }}
      // A press inside the menu keeps the focus where it was (the grid, a field).
      onMouseDown={(event) => event.preventDefault()}
      onContextMenu={(event) => event.preventDefault()}
    >
      {items.map((item, index) =>
        item === "sep" ? (
          <div key={`sep-${index}`} className="sep" role="separator" />
        ) : (
          <div
            key={`${index}-${item.label}`}
            role="menuitem"
            aria-disabled={item.disabled ? true : undefined}
            className={["mi", index === active ? "on" : "", item.danger ? "danger" : "", item.disabled ? "off" : ""]
              .filter(Boolean)
              .join(" ")}
            onMouseEnter={() => setActive(item.disabled ? null : index)}
            onMouseLeave={() => setActive(null)}
            onClick={() => choose(index)}
          >
            <span className="label">{item.label}</span>
            {item.shortcut ? <span className="sc">{item.shortcut}</span> : null}
          </div>
        ),
      )}
    </div>,
    document.body,
  );
}
