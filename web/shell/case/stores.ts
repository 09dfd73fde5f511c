// The two stores through which the evidence views and the case window agree
// on the pleading read-in. They sit here, below the areas, so both can reach
// them: the window sets `readInAllowed`; a view sets `readInRequest`, and the
// window takes each request and empties the store at once.

import { createStore } from "../store";
import type { ReadInDocument } from "../areas/parts";

/** Practice area LITIGATION, "count.edit" held and the case not read-only. */
export const readInAllowed = createStore<boolean>(false);

/** "choose": the user picks the pleading; an item: read that evidence item in. */
export const readInRequest = createStore<null | "choose" | ReadInDocument>(null);
