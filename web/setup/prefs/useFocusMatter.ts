// The case a pane works on: the one the window was opened for, even a closed
// one, else the first open case of the user's list.

import { useQuery } from "@tanstack/react-query";
import { mattersQuery, matterQuery } from "../../shell";
import type { MatterDetail } from "../../model/matters";

export interface FocusMatter {
  id: string | null;
  matter: MatterDetail | null;
  /** True only once the case's detail is loaded and grants the capability. */
  can: (capability: string) => boolean;
  loading: boolean;
}

export function useFocusMatter(focusMatter: string | null): FocusMatter {
  const matters = useQuery({ ...mattersQuery, enabled: focusMatter === null });
  const id = focusMatter ?? matters.data?.find((row) => !row.closedAt)?.id ?? null;
  const detail = useQuery({ ...matterQuery(id ?? ""), enabled: id !== null });
  const matter = id !== null ? (detail.data ?? null) : null;
  return {
    id,
    matter,
    can: (capability) => matter !== null && matter.capabilities.includes(capability),
    loading: (focusMatter === null && matters.isPending) || (id !== null && detail.isPending),
  };
}
