// What an area's toolbar counts for a list that is read up to a cap.

import { formatNumber } from "../format";

/**
 * The service's total, or, while the list holds fewer rows than the service
 * counts (its read stopped at the cap), how many of them it shows: nobody
 * should take the rows on screen for all there are. Nothing before the
 * first reply.
 */
export function listCount(held: number | undefined, total: number | undefined): number | string | undefined {
  if (total === undefined) return undefined;
  if (held === undefined || held >= total) return total;
  return `Showing the first ${formatNumber(held)} of ${formatNumber(total)}`;
}
