import { useMemo } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { refreshPeople } from "../queries";
import { witnessActions } from "./witnessActions";

export function useWitnessActions(matterId: string) {
  const client = useQueryClient();
  return useMemo(() => witnessActions(matterId, () => refreshPeople(client)), [matterId, client]);
}
