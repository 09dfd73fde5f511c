// The 42 capability strings the web service grants a user on a matter, in the
// contract's order. The service decides; the desktop only hides or disables
// actions, and treats a closed matter as holding none of the editing ones.

export const capabilities = [
  "matter.read",
  "matter.manage",
  "workproduct.read",
  "evidence.upload",
  "evidence.download",
  "evidence.edit",
  "evidence.flag",
  "evidence.delete",
  "privilege.determine",
  "fact.edit",
  "count.edit",
  "element.edit",
  "gap.edit",
  "person.edit",
  "witness.designate",
  "trial-witness.designate",
  "testimony.approve",
  "timeline.edit",
  "transaction.edit",
  "damages.edit",
  "damages.approve",
  "production.approve",
  "disclosure.export",
  "flag.resolve",
  "suggestion.review",
  "firm.manage",
  "user.manage",
  "ai.query",
  "assistant.panel",
  "authority.read",
  "affidavit.review",
  "time.record",
  "time.manage",
  "task.edit",
  "deadline.edit",
  "composer.read",
  "composer.edit",
  "composer.export",
  "composer.approve",
  "composer.review",
  "composer.comment",
  "audit.read",
] as const;

export type Capability = (typeof capabilities)[number];

const known = new Set<string>(capabilities);

export function isCapability(value: unknown): value is Capability {
  return typeof value === "string" && known.has(value);
}
