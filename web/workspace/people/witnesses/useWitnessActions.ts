import { useMemo } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { onceEach } from "../../../shell/kit";
import { refreshPeople } from "../queries";
import { witnessActions } from "./witnessActions";

export function useWitnessActions(matterId: string) {
  const client = useQueryClient();
  // One witness write at a time: a second press while one runs does nothing.
  return useMemo(() => onceEach(`witnesses:${matterId}`, witnessActions(matterId, () => refreshPeople(client))), [matterId, client]);
}
