import { useQuery } from "@tanstack/react-query";
import type { MatterDetail } from "../../model/matters";
import { loadDashboard } from "./dashboard";

/** The case's dashboard, read once the matter's detail has loaded. */
export function useDashboard(matter: MatterDetail | undefined) {
  return useQuery({
    queryKey: ["overview", "dashboard", matter?.id ?? ""],
    queryFn: () => loadDashboard(matter!),
    enabled: matter != null,
  });
}
