// The handlers of the contract's calls that have no hand-written route, by the call's name in
// the route table, gathered from one module per group of calls.

import type { Handlers } from "../contract.ts";
import { agentHandlers } from "./agents.ts";
import { authorityHandlers } from "./authority.ts";
import { chronologyHandlers } from "./chronology.ts";
import { claimHandlers } from "./claims.ts";
import { composerHandlers } from "./composer.ts";
import { dashboardHandlers } from "./dashboard.ts";
import { discoveryHandlers } from "./discovery.ts";
import { factHandlers } from "./facts.ts";
import { firmHandlers } from "./firm.ts";
import { evidenceHandlers } from "./matters.ts";
import { newMatterHandlers } from "./newMatter.ts";
import { peopleHandlers } from "./people.ts";
import { productionHandlers } from "./productions.ts";
import { reportHandlers } from "./reports.ts";
import { timeHandlers } from "./time.ts";

export const handlers: Handlers = {
  ...evidenceHandlers,
  ...claimHandlers,
  ...factHandlers,
  ...peopleHandlers,
  ...chronologyHandlers,
  ...timeHandlers,
  ...reportHandlers,
  ...discoveryHandlers,
  ...productionHandlers,
  ...authorityHandlers,
  ...composerHandlers,
  ...firmHandlers,
  ...agentHandlers,
  ...newMatterHandlers,
  ...dashboardHandlers,
};
