// The handlers of the contract's calls that have no hand-written route, by the call's name in
// the route table, gathered from one module per group of calls.

import type { Handlers } from "../contract.ts";

export const handlers: Handlers = {};
