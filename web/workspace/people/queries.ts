// The cached reads of the people module, all under the key prefix
// ["people"], which every write of the module invalidates.

import { keepPreviousData, queryOptions, useQuery, type QueryClient } from "@tanstack/react-query";
import { fetchAffidavit, fetchAffidavits, fetchPeople, fetchPerson, fetchWitness, fetchWitnesses } from "./readers";

export const peopleKeys = {
  all: ["people"] as const,
  witnesses: (matterId: string) => ["people", "witnesses", matterId] as const,
  witness: (matterId: string, id: string) => ["people", "witness", matterId, id] as const,
  people: (matterId: string) => ["people", "people", matterId] as const,
  person: (matterId: string, id: string) => ["people", "person", matterId, id] as const,
  affidavits: (matterId: string) => ["people", "affidavits", matterId] as const,
  affidavit: (matterId: string, id: string) => ["people", "affidavit", matterId, id] as const,
};

export function witnessesQuery(matterId: string) {
  return queryOptions({ queryKey: peopleKeys.witnesses(matterId), queryFn: () => fetchWitnesses(matterId) });
}

export function useWitnesses(matterId: string) {
  return useQuery(witnessesQuery(matterId));
}

export function useWitness(matterId: string, id: string | null | undefined) {
  return useQuery({
    queryKey: peopleKeys.witness(matterId, id ?? ""),
    queryFn: () => fetchWitness(matterId, id!),
    enabled: !!id,
    placeholderData: keepPreviousData,
  });
}

export function peopleQuery(matterId: string) {
  return queryOptions({ queryKey: peopleKeys.people(matterId), queryFn: () => fetchPeople(matterId) });
}

export function usePeople(matterId: string) {
  return useQuery(peopleQuery(matterId));
}

export function usePerson(matterId: string, id: string | null | undefined) {
  return useQuery({
    queryKey: peopleKeys.person(matterId, id ?? ""),
    queryFn: () => fetchPerson(matterId, id!),
    enabled: !!id,
    placeholderData: keepPreviousData,
  });
}

export function affidavitsQuery(matterId: string) {
  return queryOptions({ queryKey: peopleKeys.affidavits(matterId), queryFn: () => fetchAffidavits(matterId) });
}

export function useAffidavits(matterId: string) {
  return useQuery(affidavitsQuery(matterId));
}

export function useAffidavit(matterId: string, id: string | null | undefined) {
  return useQuery({
    queryKey: peopleKeys.affidavit(matterId, id ?? ""),
    queryFn: () => fetchAffidavit(matterId, id!),
    enabled: !!id,
    placeholderData: keepPreviousData,
  });
}

/** What every write runs after success, undo and redo. */
export function refreshPeople(client: QueryClient): Promise<void> {
  return client.invalidateQueries({ queryKey: peopleKeys.all });
}

/**
 * The loaded record when it is the one asked for; undefined while another
 * record is still shown from before (an item query keeps its last data).
 */
export function recordFor<T extends { id: string }>(data: T | undefined, id: string | null | undefined): T | undefined {
  return data !== undefined && data.id === id ? data : undefined;
}
