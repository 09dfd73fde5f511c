// CONTEXT: web/workspace/people is the people module of the case window: the
// witnesses, people and affidavits areas and their item views (kinds
// "witness", "person", "affidavit"). Shared by the three: the readers that
// map the service's replies to view records (mappers.ts, readers.ts), the
// cached queries under ["people"] (queries.ts), the label tables (labels.ts)
// and small display parts (parts.tsx). Imports: web/bridge, web/model, web/shell
// and its kit; never another area. Other areas use only what this file
// exports. Tests sit beside the modules (`npx vitest run workspace/people`).

export { fetchAffidavit, fetchAffidavits, fetchPeople, fetchPerson, fetchWitness, fetchWitnessIds, fetchWitnesses } from "./readers";
export { peopleKeys, useAffidavit, useAffidavits, usePeople, usePerson, useWitness, useWitnesses } from "./queries";
export { witnessInitials, partyIdPrefix, type PersonRow, type PersonView, type WitnessRow, type WitnessView } from "./mappers";

import type { AreaEntry } from "../../shell";
import { AffidavitItem, AffidavitsArea, PeopleArea, PersonItem, WitnessesArea, WitnessItem } from "./lazyViews";

export const peopleRegistry: Readonly<Record<string, AreaEntry>> = {
  witnesses: { List: WitnessesArea, items: { witness: WitnessItem } },
  people: { List: PeopleArea, items: { person: PersonItem } },
  affidavits: { List: AffidavitsArea, items: { affidavit: AffidavitItem } },
};
