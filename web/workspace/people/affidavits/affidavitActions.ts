// The attorney's review decisions on a witness statement: one-off actions
// (nothing to undo), each refreshing the people queries on success.

import { useMemo } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { apiSend } from "../../../bridge";
import { fillPath, people, routes } from "../../../model";
import { onceEach, performOnce } from "../../../shell/kit";
import { refreshPeople } from "../queries";

type Statement = Pick<people.AffidavitSummary, "id" | "title" | "status">;

/** Only a statement neither in draft nor signed takes a review decision. */
export function isReviewable(affidavit: Pick<people.AffidavitSummary, "status">): boolean {
  return affidavit.status !== "DRAFT" && affidavit.status !== "SIGNED";
}

const toasts: Readonly<Record<people.AffidavitDecision, (title: string) => string>> = {
  ACCEPT: (title) => `Accepted ${title}`,
  RETURN: (title) => `Returned ${title}`,
  REVIEWING: (title) => `Marked ${title} under review`,
};

export function affidavitActions(matterId: string, refresh: () => unknown) {
  /**
   * A note of undefined ("no note") leaves `reviewNote` out of the body: a
   * null would clear the note on file.
   */
  function review(affidavit: Statement, decision: people.AffidavitDecision, note?: string | null): Promise<boolean> {
    const body: people.AffidavitReview = { decision };
    if (note !== undefined) body.reviewNote = note;
    const path = fillPath(routes.affidavitReview.path, { matterId, affidavitId: affidavit.id });
    return performOnce(toasts[decision](affidavit.title), () => apiSend("POST", path, body), refresh);
  }
  return onceEach(`affidavits:${matterId}`, { review });
}

export function useAffidavitActions(matterId: string) {
  const client = useQueryClient();
  return useMemo(() => affidavitActions(matterId, () => refreshPeople(client)), [matterId, client]);
}
