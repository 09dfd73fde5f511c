// The discovery areas' cached queries and the hooks that change the case.
// Keys begin "discovery", so one refresh reaches them all.

import { keepPreviousData, queryOptions, useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { apiGet, matterPath } from "../../bridge";
import { claims, read } from "../../model";
import { gapActions } from "./gaps";
import { pleadingActions } from "./pleadings";
import { productionActions } from "./productions";
import { makeDiscoveryPerformer, type DiscoveryPerformer } from "./perform";
import { discoveryLiveReader } from "./reader";
import { requestActions } from "./requests";

export const discoveryKeys = {
  all: ["discovery"] as const,
  gaps: (m: string) => ["discovery", "gaps", m] as const,
  requests: (m: string) => ["discovery", "requests", m] as const,
  request: (m: string, id: string) => ["discovery", "request", m, id] as const,
  disclosures: (m: string) => ["discovery", "disclosures", m] as const,
  disclosure: (m: string, id: string) => ["discovery", "disclosure", m, id] as const,
  counts: (m: string) => ["discovery", "counts", m] as const,
  productions: (m: string) => ["discovery", "productions", m] as const,
  production: (m: string, id: string) => ["discovery", "production", m, id] as const,
  pleadings: (m: string) => ["discovery", "pleadings", m] as const,
  pleading: (m: string, id: string) => ["discovery", "pleading", m, id] as const,
  matrix: (m: string) => ["discovery", "pleading-matrix", m] as const,
  responses: (m: string) => ["discovery", "pleading-responses", m] as const,
  vault: (m: string) => ["discovery", "vault", m] as const,
};

export function useGaps(matterId: string) {
  return useQuery({ queryKey: discoveryKeys.gaps(matterId), queryFn: () => discoveryLiveReader.gaps(matterId) });
}

export function useRequestSets(matterId: string) {
  return useQuery({ queryKey: discoveryKeys.requests(matterId), queryFn: () => discoveryLiveReader.requests(matterId) });
}

/** Keeps the previous set's data while the next loads: views compare its id with the one they asked for. */
export function useRequestSet(matterId: string, id: string) {
  return useQuery({
    queryKey: discoveryKeys.request(matterId, id),
    queryFn: () => discoveryLiveReader.request(matterId, id),
    enabled: id !== "",
    placeholderData: keepPreviousData,
  });
}

export function useDisclosures(matterId: string) {
  return useQuery({ queryKey: discoveryKeys.disclosures(matterId), queryFn: () => discoveryLiveReader.disclosures(matterId) });
}

export function useDisclosure(matterId: string, id: string) {
  return useQuery({
    queryKey: discoveryKeys.disclosure(matterId, id),
    queryFn: () => discoveryLiveReader.disclosure(matterId, id),
    enabled: id !== "",
    placeholderData: keepPreviousData,
  });
}

export function useDisclosureDetails(matterId: string, ids: readonly string[]) {
  return useQueries({
    queries: ids.map((id) => ({ queryKey: discoveryKeys.disclosure(matterId, id), queryFn: () => discoveryLiveReader.disclosure(matterId, id) })),
  });
}

export function productionsQuery(matterId: string) {
  return queryOptions({ queryKey: discoveryKeys.productions(matterId), queryFn: () => discoveryLiveReader.productions(matterId) });
}

export function useProductions(matterId: string) {
  return useQuery(productionsQuery(matterId));
}

export function productionQuery(matterId: string, id: string) {
  return queryOptions({ queryKey: discoveryKeys.production(matterId, id), queryFn: () => discoveryLiveReader.production(matterId, id) });
}

export function useProduction(matterId: string, id: string) {
  return useQuery({ ...productionQuery(matterId, id), enabled: id !== "", placeholderData: keepPreviousData });
}

export function usePleadings(matterId: string) {
  return useQuery({ queryKey: discoveryKeys.pleadings(matterId), queryFn: () => discoveryLiveReader.pleadings(matterId) });
}

export function usePleading(matterId: string, id: string, enabled = true) {
  return useQuery({
    queryKey: discoveryKeys.pleading(matterId, id),
    queryFn: () => discoveryLiveReader.pleading(matterId, id),
    enabled: enabled && id !== "",
    placeholderData: keepPreviousData,
  });
}

export function usePleadingMatrix(matterId: string) {
  return useQuery({ queryKey: discoveryKeys.matrix(matterId), queryFn: () => discoveryLiveReader.matrix(matterId) });
}

export function usePleadingResponses(matterId: string) {
  return useQuery({ queryKey: discoveryKeys.responses(matterId), queryFn: () => discoveryLiveReader.responses(matterId) });
}

export function useVault(matterId: string, enabled = true) {
  return useQuery({ queryKey: discoveryKeys.vault(matterId), queryFn: () => discoveryLiveReader.vault(matterId), enabled });
}

export interface CountOption {
  /** The count's number as text. */
  id: string;
  label: string;
}

/** The counts as choices, "Count 3 · Civil theft"; empty until loaded. */
export function useCountOptions(matterId: string): CountOption[] {
  const query = useQuery({
    queryKey: discoveryKeys.counts(matterId),
    queryFn: async () =>
      read(claims.CountList, await apiGet(matterPath(matterId, "/counts"))).items.map((count) => ({
        id: String(count.number),
        label: `Count ${count.number} · ${count.title}`,
      })),
  });
  return query.data ?? [];
}

/** Invalidates every discovery query of every matter. */
export function useDiscoveryRefresh(): () => void {
  const client = useQueryClient();
  return useMemo(() => () => void client.invalidateQueries({ queryKey: discoveryKeys.all }), [client]);
}

export function useDiscoveryPerform(): DiscoveryPerformer {
  const refresh = useDiscoveryRefresh();
  return useMemo(() => makeDiscoveryPerformer(refresh), [refresh]);
}

export function useGapActions(matterId: string) {
  const performer = useDiscoveryPerform();
  const client = useQueryClient();
  return useMemo(() => {
    const held = () => client.getQueryData<{ items: { id: string }[] }>(discoveryKeys.gaps(matterId))?.items.map((row) => row.id) ?? null;
    return gapActions(matterId, performer, { held, list: async () => (await discoveryLiveReader.gaps(matterId)).items });
  }, [matterId, performer, client]);
}

export function useRequestActions(matterId: string) {
  const performer = useDiscoveryPerform();
  const client = useQueryClient();
  return useMemo(() => {
    const held = () => client.getQueryData<{ items: { id: string }[] }>(discoveryKeys.requests(matterId))?.items.map((row) => row.id) ?? null;
    return requestActions(matterId, performer, held);
  }, [matterId, performer, client]);
}

/** Final acts on a set check it as the service holds it at that moment; the read also updates what the views show. */
export function useProductionActions(matterId: string) {
  const performer = useDiscoveryPerform();
  const client = useQueryClient();
  return useMemo(() => {
    const readFresh = (id: string) =>
      client.fetchQuery({ queryKey: discoveryKeys.production(matterId, id), queryFn: () => discoveryLiveReader.production(matterId, id), staleTime: 0 });
    const held = () => client.getQueryData<{ items: { id: string }[] }>(discoveryKeys.productions(matterId))?.items.map((row) => row.id) ?? null;
    return productionActions(matterId, performer, readFresh, { held, list: async () => (await discoveryLiveReader.productions(matterId)).items });
  }, [matterId, performer, client]);
}

export function usePleadingActions(matterId: string) {
  const performer = useDiscoveryPerform();
  return useMemo(() => pleadingActions(matterId, performer), [matterId, performer]);
}
