// Every view of the module, behind one dynamic import (lazyViews.tsx).

export { WitnessesArea } from "./witnesses/WitnessesArea";
export { WitnessItem } from "./witnesses/WitnessItem";
export { PeopleArea } from "./people/PeopleArea";
export { PersonItem } from "./people/PersonItem";
export { AffidavitsArea } from "./affidavits/AffidavitsArea";
export { AffidavitItem } from "./affidavits/AffidavitItem";
