// Reads of witnesses, people and affidavits through the shell's API client.
// Each reply is read with the model's schema and mapped to its view record.

import { apiGet, matterPath, notFoundError } from "../../bridge";
import { itemList, people, pick, read } from "../../model";
import { readReply } from "../../shell";
import { partiesByPerson, partyIdPrefix, partyOnlyPerson, personDetail, personRow, witnessDetail, witnessRow, type PersonRow, type PersonView, type WitnessRow, type WitnessView } from "./mappers";

export interface Listed<Row> {
  items: Row[];
  total: number;
}

function itemPath(matterId: string, collection: string, id: string): string {
  return matterPath(matterId, `/${collection}/${encodeURIComponent(id)}`);
}

export async function fetchWitnesses(matterId: string): Promise<Listed<WitnessRow>> {
  const list = readReply(people.WitnessList, await apiGet(matterPath(matterId, "/witnesses")));
  return { items: list.items.map(witnessRow), total: list.total };
}

export async function fetchWitness(matterId: string, id: string): Promise<WitnessView> {
  return witnessDetail(await apiGet(itemPath(matterId, "witnesses", id)));
}

// The witness list read for its ids alone: the reply is checked as the full
// list's is and its entries are the same, but no other field is decoded.
const WitnessIdList = itemList(pick(people.WitnessSummary, ["id"]));

/** The ids of the matter's witnesses, or null when they can't be read (never rejects). */
export async function fetchWitnessIds(matterId: string): Promise<Set<string> | null> {
  try {
    const list = readReply(WitnessIdList, await apiGet(matterPath(matterId, "/witnesses")));
    return new Set(list.items.map((item) => item.id));
  } catch {
    return null;
  }
}

async function readPeople(matterId: string): Promise<people.PersonList> {
  return readReply(people.PersonList, await apiGet(matterPath(matterId, "/people")));
}

/** Where a people list's read stands, for the benchmark: both replies read with the model, then their rows mapped. */
const peopleListMarks = { read: "people-list-read", mapped: "people-list-mapped" } as const;

export async function fetchPeople(matterId: string): Promise<Listed<PersonRow>> {
  const [list, witnessIds] = await Promise.all([readPeople(matterId), fetchWitnessIds(matterId)]);
  performance.mark(peopleListMarks.read);
  const parties = partiesByPerson(list.parties);
  const items: PersonRow[] = list.items.map((person) => personRow(person, parties, witnessIds));
  for (const party of list.parties) if (party.personId === null) items.push(partyOnlyPerson(party));
  performance.mark(peopleListMarks.mapped);
  return { items, total: items.length };
}

export const notFound = notFoundError;

export async function fetchPerson(matterId: string, id: string): Promise<PersonView> {
  if (id.startsWith(partyIdPrefix)) {
    const partyId = id.slice(partyIdPrefix.length);
    const { parties } = await readPeople(matterId);
    const party = parties.find((entry) => entry.id === partyId && entry.personId === null);
    if (!party) throw notFound;
    return partyOnlyPerson(party);
  }
  const [detail, parties, witnessIds] = await Promise.all([
    apiGet(itemPath(matterId, "people", id)).then((reply) => read(people.PersonDetail, reply)),
    // Without the party list only the kind is lost; it falls back to an individual.
    readPeople(matterId).then(
      (list) => list.parties,
      () => [] as people.Party[],
    ),
    fetchWitnessIds(matterId),
  ]);
  return personDetail(detail, partiesByPerson(parties), witnessIds);
}

export async function fetchAffidavits(matterId: string): Promise<Listed<people.AffidavitSummary>> {
  return readReply(people.AffidavitList, await apiGet(matterPath(matterId, "/affidavits")));
}

export async function fetchAffidavit(matterId: string, id: string): Promise<people.AffidavitDetail> {
  return read(people.AffidavitDetail, await apiGet(itemPath(matterId, "affidavits", id)));
}
