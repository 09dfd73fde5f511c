import { useMemo } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { onceEach } from "../../../shell/kit";
import { peopleKeys, refreshPeople } from "../queries";
import { witnessActions } from "./witnessActions";

export function useWitnessActions(matterId: string) {
  const client = useQueryClient();
  // One witness write at a time: a second press while one runs does nothing.
  return useMemo(() => {
    const held = () => client.getQueryData<{ items: { id: string }[] }>(peopleKeys.witnesses(matterId))?.items.map((row) => row.id) ?? null;
    return onceEach(`witnesses:${matterId}`, witnessActions(matterId, () => refreshPeople(client), held));
  }, [matterId, client]);
}
