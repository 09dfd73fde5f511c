// Discovery request sets (interrogatories, production requests, requests for
// admission) with their numbered items and answers, and the initial-disclosure
// draft with its readiness figures. The gaps list is in claims.ts.

import { itemList } from "./common";
import {
  anyJson,
  enumeration,
  extend,
  integer,
  isoDate,
  isoDateTime,
  list,
  nullable,
  object,
  optional,
  optionalNullable,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const RequestDirection = enumeration(["SERVED", "RECEIVED"]);
export type RequestDirection = Infer<typeof RequestDirection>;

export const RequestKind = enumeration(["INTERROGATORIES", "PRODUCTION", "ADMISSION"]);
export type RequestKind = Infer<typeof RequestKind>;

/** Computed by the service. */
export const RequestStatus = enumeration(["DRAFT", "PENDING", "DUE", "ANSWERED", "OBJECTIONS", "OVERDUE"]);
export type RequestStatus = Infer<typeof RequestStatus>;

export const ServiceMethod = enumeration(["EMAIL", "MAIL", "HAND", "ELECTRONIC_FILING"]);
export type ServiceMethod = Infer<typeof ServiceMethod>;

export const AdmissionAnswer = enumeration(["ADMITTED", "DENIED", "PARTIAL", "UNABLE"]);
export type AdmissionAnswer = Infer<typeof AdmissionAnswer>;

export const DiscoveryRequestSummary = object({
  id: text(),
  direction: RequestDirection,
  kind: RequestKind,
  title: text(),
  otherParty: nullable(text()),
  servedAt: nullable(isoDateTime()),
  servedBy: nullable(ServiceMethod),
  dueAt: nullable(isoDateTime()),
  respondedAt: nullable(isoDateTime()),
  status: RequestStatus,
  /** The status as the service words it. */
  statusLabel: text(),
  itemCount: integer(),
  answeredCount: integer(),
  objectedCount: integer(),
  /** A composer document of the set. */
  documentId: nullable(text()),
});
export type DiscoveryRequestSummary = Infer<typeof DiscoveryRequestSummary>;

export const DiscoveryRequestList = itemList(DiscoveryRequestSummary);
export type DiscoveryRequestList = Infer<typeof DiscoveryRequestList>;

export const DiscoveryRequestItem = object({
  id: text(),
  number: integer(),
  text: text(),
  objections: nullable(text()),
  response: nullable(text()),
  admission: nullable(AdmissionAnswer),
});
export type DiscoveryRequestItem = Infer<typeof DiscoveryRequestItem>;

export const DiscoveryRequestDetail = extend(DiscoveryRequestSummary, {
  notes: nullable(text()),
  items: list(DiscoveryRequestItem),
});
export type DiscoveryRequestDetail = Infer<typeof DiscoveryRequestDetail>;

export const DisclosureDraft = object({
  /** The court rule the disclosure follows. */
  rule: text(),
  readiness: object({
    a: object({
      peopleTotal: integer(),
      peopleWithContact: integer(),
      peopleWithSubjects: integer(),
      peopleApproved: integer(),
      trialWitnesses: integer(),
      trialWitnessesWithTestimony: integer(),
    }),
    b: object({ evidenceTotal: integer(), evidenceProductionReady: integer() }),
    c: object({ damagesTotal: integer(), damagesDisclosureReady: integer() }),
    d: object({ indemnityTotal: integer(), indemnityResolved: integer() }),
    e: object({ referencedTotal: integer(), referencedResolved: integer() }),
  }),
  draft: object({
    people: list(object({ name: text(), contact: text(), subjects: text() })),
    /** People not yet ready for the draft. */
    peopleAwaiting: integer(),
    documents: list(object({ category: text(), count: integer(), bates: nullable(text()) })),
    damages: list(object({ category: text(), theory: text(), amount: text(), computation: text(), support: text() })),
    damagesAwaiting: integer(),
    insurance: list(object({ description: text(), party: nullable(text()), status: text() })),
  }),
});
export type DisclosureDraft = Infer<typeof DisclosureDraft>;

/** A row of the disclosure, whose shape the service owns; the views send it without its id. */
export const DisclosureRow = anyJson();

export const RequestItemText = object({
  number: integer({ min: 1, max: 100000 }),
  text: trimmed(1, 20000),
});
export type RequestItemText = Input<typeof RequestItemText>;

export const DiscoveryRequestCreate = strict({
  direction: RequestDirection,
  kind: RequestKind,
  title: optionalNullable(text({ trim: true, max: 300 })),
  otherParty: optionalNullable(text({ max: 300 })),
  servedAt: optionalNullable(isoDate()),
  dueAt: optionalNullable(isoDate()),
  servedBy: optionalNullable(ServiceMethod),
  requests: withDefault(list(RequestItemText, { max: 2000 }), []),
});
export type DiscoveryRequestCreate = Input<typeof DiscoveryRequestCreate>;

export const DiscoveryRequestPatch = strict({
  title: optional(trimmed(1, 300)),
  otherParty: optionalNullable(text({ max: 300 })),
  servedAt: optionalNullable(isoDate()),
  dueAt: optionalNullable(isoDate()),
  respondedAt: optionalNullable(isoDate()),
  servedBy: optionalNullable(ServiceMethod),
  notes: optionalNullable(text({ max: 4000 })),
});
export type DiscoveryRequestPatch = Input<typeof DiscoveryRequestPatch>;

export const RequestItemsAppend = strict({
  items: list(object({ text: trimmed(1, 20000) }), { min: 1, max: 500 }),
});
export type RequestItemsAppend = Input<typeof RequestItemsAppend>;

export const RequestItemPatch = strict({
  text: optional(trimmed(1, 20000)),
  objections: optionalNullable(text({ max: 20000 })),
  response: optionalNullable(text({ max: 20000 })),
  admission: optionalNullable(AdmissionAnswer),
});
export type RequestItemPatch = Input<typeof RequestItemPatch>;
