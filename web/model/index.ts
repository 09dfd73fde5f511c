// CONTEXT: web/model describes the web service's JSON API once, for every
// view and for the stand-in web service: the schema kit (schema.ts: value
// types, presence, strict and non-strict bodies, unions of strict forms, with
// `validate` for request bodies and `read` for replies), one module per group
// of calls with its bodies, replies and enumerations in the contract's order
// (meta, matters, evidence, claims, facts, people, uploads, chronology, time,
// reports, discovery, productions, authority, composer, firm, assistant,
// newMatter, dashboard), the shared types and limits (common.ts), the error
// codes (errors.ts), the 42 capability strings (capabilities.ts), and the one
// route table of all calls with `fillPath` and `matchRoute` (routes.ts). It
// depends on nothing: plain TypeScript without npm imports, since the
// stand-in service loads these files directly under Node. It sends no
// request, keeps no state and knows no view: views read replies with `read`
// and check bodies with `validate` only where their own rules ask for it.
// Money is exact decimal text or integer cents, never a float. Tests sit
// beside the modules (model/*.test.ts; `npx vitest run model`).

export * from "./schema";
export * from "./common";
export * from "./errors";
export * from "./capabilities";
export * from "./routes";
export * as assistant from "./assistant";
export * as authority from "./authority";
export * as chronology from "./chronology";
export * as claims from "./claims";
export * as composer from "./composer";
export * as dashboard from "./dashboard";
export * as discovery from "./discovery";
export * as evidence from "./evidence";
export * as facts from "./facts";
export * as firm from "./firm";
export * as matters from "./matters";
export * as meta from "./meta";
export * as newMatter from "./newMatter";
export * as people from "./people";
export * as productions from "./productions";
export * as reports from "./reports";
export * as time from "./time";
export * as uploads from "./uploads";
