import { useEffect, useRef } from "react";
import { pushKeyLayer } from "./keyLayers";

/** Closes an overlay on Escape, as the topmost key layer while it is mounted. */
export function useCloseOnEscape(onClose: () => void): void {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(
    () =>
      pushKeyLayer((event) => {
        if (event.key !== "Escape") return false;
        closeRef.current();
        return true;
      }),
    [],
  );
}
