// The AI and Connections panes' rules without the page: the period's last
// day, each person's share of the tokens, and the words and colours of an
// integration.

import type { Pill } from "../../shell";
import type { AiUsageReading } from "./calls";

const dayMs = 86_400_000;

/** The period ends at the start of the day after its last one: show that last day. */
export function lastDayOfPeriod(periodEnd: string): string {
  return new Date(Date.parse(periodEnd) - dayMs).toISOString();
}

export type UsageRow = AiUsageReading["byPerson"][number] & { rowId: string; share: number };

/** Each person's share of every token of the list, as a whole percentage; with no tokens at all, 0 each. */
export function usageShares(byPerson: AiUsageReading["byPerson"]): UsageRow[] {
  const total = byPerson.reduce((sum, person) => sum + person.tokens, 0) || 1;
  return byPerson.map((person) => ({ ...person, rowId: person.userId ?? person.name, share: Math.round((person.tokens / total) * 100) }));
}

export const integrationDescriptions: Readonly<Record<string, string>> = {
  clio: "Time, emails, deadlines and documents kept in step with linked Clio matters.",
  filevine: "Billing items, emails, deadlines and documents kept in step with linked projects.",
  mycase: "For firms on MyCase Advanced, with the firm’s own keys from MyCase support.",
  practicepanther: "Time, emails, events and documents kept in step with linked matters.",
  smokeball: "Fees, memos, events and documents kept in step with linked Smokeball matters.",
  mail: "Your own mailbox. Each person connects their own.",
};

const statusPills: Readonly<Record<string, Pill>> = {
  CONNECTED: { label: "Connected", tone: "green" },
  NOT_CONNECTED: { label: "Not connected", tone: "slate" },
  NEEDS_ATTENTION: { label: "Needs attention", tone: "red" },
};

/** An integration not available yet says so whatever its status; a status this program doesn't know shows as sent. */
export function integrationPill(integration: { status: string; available: boolean }): Pill {
  if (!integration.available) return { label: "Not available yet", tone: "slate" };
  return statusPills[integration.status] ?? { label: integration.status, tone: "slate" };
}
