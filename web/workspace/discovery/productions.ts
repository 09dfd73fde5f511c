// Productions: sets of the case's evidence handed to the other side. The rows
// the views show, the labels, the Bates numbering the dialog proposes and
// previews, what stops a privilege log from going out, its CSV file, the
// calls and the undoable actions.

import { isLostReply, matterPath } from "../../bridge";
import { productions, validate } from "../../model";
import { formatNumber } from "../../shell";
import { createWithReadBack, onceAtATime, sendWithReadBack, type UndoableAction } from "../../shell/kit";
import type { DiscoveryPerformer } from "./perform";
import { discoveryMutate, toCsv } from "./shared";

export type LogPrivilege =
  | "ATTORNEY_CLIENT"
  | "WORK_PRODUCT"
  | "ATTORNEY_CLIENT_AND_WORK_PRODUCT"
  | "COMMON_INTEREST"
  | "POTENTIALLY_PRIVILEGED"
  | "ATTORNEY_REVIEW_REQUIRED"
  | "NON_PRIVILEGED";

/** The privilege log's own words, which differ from the evidence list's. */
export const logPrivilegeLabels: Readonly<Record<LogPrivilege, string>> = {
  ATTORNEY_CLIENT: "Attorney–client",
  WORK_PRODUCT: "Work product",
  ATTORNEY_CLIENT_AND_WORK_PRODUCT: "Attorney–client; work product",
  COMMON_INTEREST: "Common interest",
  POTENTIALLY_PRIVILEGED: "Potentially privileged",
  ATTORNEY_REVIEW_REQUIRED: "Attorney review required",
  NON_PRIVILEGED: "Not privileged",
};

export function logPrivilege(value: string): LogPrivilege {
  if (value === "ATTORNEY_WORK_PRODUCT") return "WORK_PRODUCT";
  return Object.hasOwn(logPrivilegeLabels, value) ? (value as LogPrivilege) : "ATTORNEY_REVIEW_REQUIRED";
}

export interface ProductionRow {
  id: string;
  name: string;
  recipient: string | null;
  producedAt: string | null;
  batesBegin: string | null;
  batesEnd: string | null;
  documents: number;
  pages: number;
  withheld: number;
  direction: "PRODUCED";
  producedBy: null;
}

export interface ProductionItemView {
  id: string;
  batesBegin: string | null;
  batesEnd: string | null;
  code: string;
  privilege: string;
  pages: number | null;
  description: string;
  custodian: string | null;
  date: string | null;
  type: string;
  evidenceId: string;
  withheld: boolean;
}

export interface LogEntry {
  id: string;
  bates: string;
  code: string;
  date: string;
  author: string;
  recipients: string;
  privilege: LogPrivilege;
  description: string;
  evidenceId: string;
}

export interface ProductionDetail extends ProductionRow {
  notes: string | null;
  items: ProductionItemView[];
  privilegeLog: LogEntry[];
}

export function productionRow(row: productions.ProductionSummary): ProductionRow {
  return {
    id: row.id,
    name: row.name,
    recipient: row.recipient,
    producedAt: row.producedAt,
    batesBegin: row.batesBegin,
    batesEnd: row.batesEnd,
    documents: row.documents,
    pages: row.pages,
    withheld: row.withheld,
    direction: "PRODUCED",
    producedBy: null,
  };
}

export function productionItemView(item: productions.ProductionItem): ProductionItemView {
  return {
    id: item.id,
    batesBegin: item.batesBegin,
    batesEnd: item.batesEnd,
    code: item.code,
    privilege: item.privilege,
    pages: item.pages,
    description: item.description,
    custodian: item.custodian,
    date: item.dateCreated,
    type: item.type,
    evidenceId: item.evidenceId,
    withheld: item.withheld,
  };
}

export function logEntryView(entry: productions.PrivilegeLogEntry): LogEntry {
  return {
    id: entry.id,
    bates: entry.bates ?? "",
    code: entry.code,
    date: entry.dateCreated ?? "",
    author: "",
    recipients: "",
    privilege: logPrivilege(entry.privilege),
    description: entry.description ?? "",
    evidenceId: entry.evidenceId,
  };
}

export function productionDetail(detail: productions.ProductionDetail): ProductionDetail {
  return {
    ...productionRow(detail),
    notes: detail.notes,
    items: detail.items.map(productionItemView),
    privilegeLog: detail.privilegeLog.map(logEntryView),
  };
}

export function isOpenProduction(set: Pick<ProductionRow, "producedAt">): boolean {
  return set.producedAt === null;
}

export function batesRangeText(range: { batesBegin: string | null; batesEnd: string | null }): string {
  if (!range.batesBegin) return "Not stamped";
  if (!range.batesEnd || range.batesEnd === range.batesBegin) return range.batesBegin;
  return `${range.batesBegin}–${range.batesEnd}`;
}

/** BANK_STATEMENT reads "Bank statement". */
export function documentTypeText(type: string): string {
  const words = type.toLowerCase().replace(/_/g, " ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

function counted(n: number, one: string, many: string): string {
  return `${formatNumber(n)} ${n === 1 ? one : many}`;
}
export const documentsText = (n: number) => counted(n, "document", "documents");
export const pagesText = (n: number) => counted(n, "page", "pages");
export const withheldText = (n: number) => counted(n, "withheld document", "withheld documents");

/** How a document is named in labels: its code, else its description. */
export function itemName(item: Pick<ProductionItemView, "code" | "description">): string {
  return item.code || item.description;
}

export function isStamped(item: Pick<ProductionItemView, "batesBegin">): boolean {
  return item.batesBegin !== null && item.batesBegin !== "";
}

// ---------------------------------------------------------------------------
// Bates numbering

export interface BatesNumbering {
  prefix: string;
  width: number;
  start: number;
}

const trailingDigits = /^(.*?)(\d+)$/s;

/** The next numbering across the matter: after the greatest number stamped, with its prefix and width. */
export function nextBatesLive(sets: readonly Pick<ProductionRow, "batesBegin" | "batesEnd">[]): BatesNumbering {
  let best: { prefix: string; digits: string; value: bigint } | null = null;
  for (const set of sets) {
    for (const raw of [set.batesBegin, set.batesEnd]) {
      const match = trailingDigits.exec((raw ?? "").trim());
      if (!match) continue;
      const value = BigInt(match[2]);
      if (best === null || value > best.value) best = { prefix: match[1], digits: match[2], value };
    }
  }
  if (best === null) return { prefix: "", width: 6, start: 1 };
  return { prefix: best.prefix, width: best.digits.length, start: Number(best.value + 1n) };
}

export function batesNumber(numbering: BatesNumbering, value: number): string {
  return `${numbering.prefix}${String(value).padStart(numbering.width, "0")}`;
}

/** The documents the server will stamp: neither withheld nor stamped. */
export function documentsToStamp(set: Pick<ProductionDetail, "items">): ProductionItemView[] {
  return set.items.filter((item) => !item.withheld && !isStamped(item));
}

export interface BatesPreview {
  documents: number;
  pages: number;
  /** "<first>–<last>", the first alone when no page is counted; null while the entries are invalid. */
  range: string | null;
  valid: boolean;
}

/** Digits 1 to 12, a start of at least 1 and something to stamp; one number per page from the start. */
export function batesPreview(set: Pick<ProductionDetail, "items">, numbering: BatesNumbering): BatesPreview {
  const stamping = documentsToStamp(set);
  const pages = stamping.reduce((sum, item) => sum + (item.pages ?? 0), 0);
  const entriesValid =
    Number.isInteger(numbering.width) &&
    numbering.width >= 1 &&
    numbering.width <= 12 &&
    Number.isSafeInteger(numbering.start) &&
    numbering.start >= 1;
  const first = entriesValid ? batesNumber(numbering, numbering.start) : null;
  const range = first === null ? null : pages <= 1 ? first : `${first}–${batesNumber(numbering, numbering.start + pages - 1)}`;
  return { documents: stamping.length, pages, range, valid: entriesValid && stamping.length > 0 };
}

// ---------------------------------------------------------------------------
// The privilege log

/** Documents that would go out while privileged: not withheld, and not determined non-privileged. */
export function undeterminedDocuments(items: readonly ProductionItemView[]): ProductionItemView[] {
  return items.filter((item) => !item.withheld && item.privilege !== "NON_PRIVILEGED");
}

/** Why the log may not be exported, or null. */
export function privilegeBlocker(set: Pick<ProductionDetail, "items" | "privilegeLog">): string | null {
  const undetermined = undeterminedDocuments(set.items);
  if (undetermined.length > 0) return undeterminedBlocker(undetermined);
  const reasonless = set.privilegeLog.filter((entry) => entry.description.trim() === "").length;
  if (reasonless > 0) return `${withheldText(reasonless)} with no reason recorded.`;
  return null;
}

function undeterminedBlocker(undetermined: readonly ProductionItemView[]): string {
  const codes = undetermined.map((item) => item.code || item.batesBegin || item.description).join(", ");
  return `Not determined non-privileged: ${codes}. Record the determination, or withhold with a reason.`;
}

/** Its first sentence, for a disabled button's explanation. */
export function firstSentence(text: string): string {
  const end = text.indexOf(". ");
  return end === -1 ? text : text.slice(0, end + 1);
}

const batesCollator = new Intl.Collator("en", { numeric: true });

/** How a log entry names its document: its Bates number, else (withheld, so never stamped) its evidence code. */
export function logEntryName(entry: Pick<LogEntry, "bates" | "code">): string {
  return entry.bates || entry.code;
}

/** Bates first, as a log's reader expects; the evidence code names the withheld documents, which have no Bates number. */
export function privilegeLogCsv(set: Pick<ProductionDetail, "privilegeLog">): string {
  const rows = [...set.privilegeLog].sort((a, b) => batesCollator.compare(logEntryName(a), logEntryName(b)));
  return toCsv([
    ["Bates", "Evidence code", "Date", "Author", "Recipients", "Privilege", "Description"],
    ...rows.map((entry) => [entry.bates, entry.code, entry.date.slice(0, 10), entry.author, entry.recipients, logPrivilegeLabels[entry.privilege], entry.description]),
  ]);
}

// ---------------------------------------------------------------------------
// The add dialog's codes

/** Pasted codes: split at white space, commas and semicolons, upper-cased, each once. */
export function parseCodes(text: string): string[] {
  const seen = new Set<string>();
  for (const piece of text.split(/[\s,;]+/)) {
    const code = piece.trim().toUpperCase();
    if (code !== "") seen.add(code);
  }
  return [...seen];
}

export interface VaultDocument {
  id: string;
  code: string;
  title: string;
}

export type CodeMatch = { code: string; found: VaultDocument } | { code: string; found: null };

/** Index of the vault by upper-cased code; built once per vault, not per keystroke. */
export function vaultIndex(vault: readonly VaultDocument[]): Map<string, VaultDocument> {
  const index = new Map<string, VaultDocument>();
  for (const doc of vault) {
    const key = doc.code.toUpperCase();
    if (!index.has(key)) index.set(key, doc);
  }
  return index;
}

/** Each code found (unless the set already holds it: left out) or not in the vault. */
export function matchCodes(codes: readonly string[], index: ReadonlyMap<string, VaultDocument>, heldEvidenceIds: ReadonlySet<string>): CodeMatch[] {
  const matches: CodeMatch[] = [];
  const added = new Set<string>();
  for (const code of codes) {
    const found = index.get(code) ?? null;
    if (found === null) matches.push({ code, found: null });
    else if (!heldEvidenceIds.has(found.id) && !added.has(found.id)) {
      added.add(found.id);
      matches.push({ code, found });
    }
  }
  return matches;
}

// ---------------------------------------------------------------------------
// Calls

export function productionPath(matterId: string, id?: string): string {
  return matterPath(matterId, id === undefined ? "/productions" : `/productions/${encodeURIComponent(id)}`);
}

function itemPath(matterId: string, setId: string, itemId: string): string {
  return `${productionPath(matterId, setId)}/items/${encodeURIComponent(itemId)}`;
}

export interface NewProduction {
  name: string;
  recipient: string | null;
  notes: string | null;
}

/** The matter's sets as the window holds them (ids, or null for none) and as the service lists them now. */
export interface ProductionLists {
  held: () => string[] | null;
  list: () => Promise<readonly ProductionRow[]>;
}

/**
 * Answers the new set's id. With `lists`, a lost reply is read back: the new
 * set with this name and recipient among those the window did not list.
 */
export function createProduction(matterId: string, fields: NewProduction, lists: ProductionLists | null = null): Promise<string> {
  const send = () => discoveryMutate("POST", productionPath(matterId), fields, (reply) => String((reply as { id?: unknown } | null)?.id ?? ""));
  if (lists === null) return send();
  const kept = validate(productions.ProductionCreate, fields);
  return createWithReadBack(send, {
    key: `productions:${matterId}`,
    sent: kept.ok ? { name: kept.value.name, recipient: kept.value.recipient ?? null } : null,
    known: lists.held(),
    list: lists.list,
    idOf: (row) => row.id,
    fieldsOf: (row) => ({ name: row.name, recipient: row.recipient }),
    found: (row) => row.id,
    what: "the production",
  });
}

export function deleteProduction(matterId: string, id: string): Promise<unknown> {
  return discoveryMutate("DELETE", productionPath(matterId, id), {});
}

/** The reply is the whole set: its items are returned as the views read them. */
export function addProductionDocuments(matterId: string, setId: string, evidenceIds: readonly string[]): Promise<{ id: string; evidenceId: string }[]> {
  return discoveryMutate("POST", `${productionPath(matterId, setId)}/items`, { evidenceIds }, (reply) => {
    const items = (reply as { items?: unknown } | null)?.items;
    return Array.isArray(items)
      ? items.filter((item): item is { id: string; evidenceId: string } => typeof item?.id === "string" && typeof item?.evidenceId === "string")
      : [];
  });
}

export function removeProductionDocument(matterId: string, setId: string, itemId: string): Promise<unknown> {
  return discoveryMutate("DELETE", itemPath(matterId, setId, itemId), {});
}

export function setWithheld(matterId: string, setId: string, itemId: string, logReason: string | null): Promise<unknown> {
  const body = logReason === null ? { withheld: false } : { withheld: true, logReason };
  return discoveryMutate("PATCH", itemPath(matterId, setId, itemId), body);
}

export function stampProduction(matterId: string, setId: string, numbering: BatesNumbering): Promise<unknown> {
  return discoveryMutate("POST", `${productionPath(matterId, setId)}/stamp`, numbering);
}

export function produceProduction(matterId: string, setId: string, producedAt: string): Promise<unknown> {
  return discoveryMutate("POST", `${productionPath(matterId, setId)}/produce`, { producedAt });
}

export function productionDownloadPath(matterId: string, setId: string): string {
  return `${productionPath(matterId, setId)}/download`;
}

// ---------------------------------------------------------------------------
// Actions

/** Thrown by an undo that would bring documents back unwithheld. */
export const noReasonSentence = "Can’t withhold these documents again: their log entry has no reason.";

/** Reads a set afresh from the service, for a check that must not run on a cached copy. */
export type FreshProduction = (setId: string) => Promise<ProductionDetail>;

/** An error value for a final act the fresh set refuses: shown as the action's error toast. */
function refusal(message: string) {
  return { status: 0, code: "refused", message };
}

/** Whether the set as the service holds it shows the act carried out: nothing left to stamp, or recorded as produced. */
export function productionActDone(fresh: ProductionDetail, act: "stamp" | "produce"): boolean {
  if (act === "produce") return !isOpenProduction(fresh);
  return fresh.items.some((item) => !item.withheld) && documentsToStamp(fresh).length === 0;
}

/** Why the fresh set may not be numbered or recorded as produced, or null. */
export function commitRefusal(fresh: ProductionDetail, act: "stamp" | "produce"): string | null {
  if (!isOpenProduction(fresh)) return `${fresh.name} was recorded as produced meanwhile.`;
  const items = act === "stamp" ? documentsToStamp(fresh) : fresh.items.filter((item) => !item.withheld);
  if (undeterminedDocuments(items).length === 0) return null;
  const nothing = act === "stamp" ? "Nothing was stamped." : "Nothing was recorded.";
  return `${privilegeBlocker({ items, privilegeLog: [] })} ${nothing}`;
}

/** A stamp or production whose reply was lost and whose outcome could not be read either: the next press checks first. */
export const actUnknownSentence = {
  stamp: "Couldn’t tell whether the set was stamped. Try again to check first.",
  produce: "Couldn’t tell whether the set was marked produced. Try again to check first.",
} as const;

// Stamps and productions sent whose outcome could not be read back (the
// service was gone): the next attempt that finds one carried out reports it
// done rather than sending it again. Per window, for the window's life.
const lostActs = new Set<string>();

/** The key under which the matter's production writes run once at a time. */
export function productionWriteKey(matterId: string): string {
  return `productions:${matterId}`;
}

export function productionActions(matterId: string, performer: DiscoveryPerformer, readFresh: FreshProduction, lists: ProductionLists | null = null) {
  const once = <A extends unknown[]>(write: (...args: A) => Promise<boolean>) => onceAtATime(productionWriteKey(matterId), write);
  /**
   * The act runs only when the set as the service holds it now allows it;
   * otherwise nothing is sent. After a lost reply the set is read back: an
   * act the service carried out is done, and a retry after one whose outcome
   * could not be read finds it done instead of sending it again.
   */
  const checked = (set: Pick<ProductionRow, "id">, act: "stamp" | "produce", send: () => Promise<unknown>) => {
    const key = `${matterId}\n${set.id}\n${act}`;
    return async () => {
      const fresh = await readFresh(set.id);
      if (lostActs.has(key) && productionActDone(fresh, act)) {
        lostActs.delete(key);
        return null;
      }
      const refused = commitRefusal(fresh, act);
      if (refused !== null) throw refusal(refused);
      try {
        const reply = await sendWithReadBack(
          send,
          async () => (productionActDone(await readFresh(set.id), act) ? { done: true, value: null } : { done: false }),
          actUnknownSentence[act],
        );
        lostActs.delete(key);
        return reply;
      } catch (failure) {
        if (isLostReply(failure)) lostActs.add(key);
        else lostActs.delete(key);
        throw failure;
      }
    };
  };

  const add = async (set: Pick<ProductionRow, "id">, evidenceIds: readonly string[], held: ReadonlySet<string>) => {
    const sent = new Set(evidenceIds);
    const items = await addProductionDocuments(matterId, set.id, evidenceIds);
    return items.filter((item) => sent.has(item.evidenceId) && !held.has(item.id));
  };

  return {
    create: once((fields: NewProduction): Promise<boolean> => {
      let createdId: string | null = null;
      return performer.perform({
        label: `Opened ${fields.name}`,
        run: async () => {
          createdId = await createProduction(matterId, fields, lists);
        },
        undo: async () => {
          if (createdId) await deleteProduction(matterId, createdId);
        },
      });
    }),

    /** The added items are the reply's with a sent evidence id that the set did not hold; undo deletes only those. */
    addDocuments: once((set: ProductionDetail, evidenceIds: readonly string[]): Promise<boolean> => {
      const held = new Set(set.items.map((item) => item.id));
      let added: string[] = [];
      const action: UndoableAction = {
        label: `Added ${documentsText(evidenceIds.length)} to ${set.name}`,
        run: async () => {
          added = (await add(set, evidenceIds, held)).map((item) => item.id);
        },
        undo: async () => {
          const removing = added;
          await Promise.all(removing.map((id) => removeProductionDocument(matterId, set.id, id)));
          added = [];
        },
      };
      return performer.perform(action);
    }),

    /** Undo adds the documents again and withholds again those that were, with the log's reason. */
    removeDocuments: once((set: ProductionDetail, items: readonly ProductionItemView[]): Promise<boolean> => {
      const remembered = items.map((item) => ({
        itemId: item.id,
        evidenceId: item.evidenceId,
        entry: set.privilegeLog.find((entry) => entry.evidenceId === item.evidenceId) ?? null,
      }));
      const label =
        items.length === 1 ? `Removed ${items[0].code || "a document"} from ${set.name}` : `Removed ${documentsText(items.length)} from ${set.name}`;
      let current = remembered.map((one) => one.itemId);
      return performer.perform({
        label,
        run: async () => {
          await Promise.all(current.map((id) => removeProductionDocument(matterId, set.id, id)));
        },
        undo: async () => {
          const rewithheld = remembered.filter((one) => one.entry !== null);
          if (rewithheld.some((one) => one.entry!.description.trim() === "")) throw { status: 0, code: "no_reason", message: noReasonSentence };
          const held = new Set<string>();
          const back = await add(set, remembered.map((one) => one.evidenceId), held);
          const byEvidence = new Map(back.map((item) => [item.evidenceId, item.id]));
          current = remembered.map((one) => byEvidence.get(one.evidenceId)).filter((id): id is string => id !== undefined);
          await Promise.all(
            rewithheld.map((one) => {
              const itemId = byEvidence.get(one.evidenceId);
              return itemId === undefined ? null : setWithheld(matterId, set.id, itemId, one.entry!.description);
            }),
          );
        },
      });
    }),

    withhold: once((set: Pick<ProductionRow, "id">, item: ProductionItemView, reason: string): Promise<boolean> => {
      return performer.perform({
        label: `Withheld ${itemName(item)}`,
        run: () => setWithheld(matterId, set.id, item.id, reason),
        undo: () => setWithheld(matterId, set.id, item.id, null),
      });
    }),

    release: once((set: ProductionDetail, item: ProductionItemView): Promise<boolean> => {
      const entry = set.privilegeLog.find((one) => one.evidenceId === item.evidenceId) ?? null;
      return performer.perform({
        label: `No longer withholding ${itemName(item)}`,
        run: () => setWithheld(matterId, set.id, item.id, null),
        undo: () => setWithheld(matterId, set.id, item.id, entry?.description ?? ""),
      });
    }),

    stamp: once((set: Pick<ProductionRow, "id" | "name">, numbering: BatesNumbering): Promise<boolean> => {
      return performer.performOnce(
        `Stamped ${set.name} from ${batesNumber(numbering, numbering.start)}`,
        checked(set, "stamp", () => stampProduction(matterId, set.id, numbering)),
      );
    }),

    produce: once((set: Pick<ProductionRow, "id" | "name">, date: string): Promise<boolean> => {
      return performer.performOnce(`Recorded ${set.name} as produced`, checked(set, "produce", () => produceProduction(matterId, set.id, date)));
    }),

    readFresh,
  };
}

export type ProductionActions = ReturnType<typeof productionActions>;

/**
 * Why stamping the set's unstamped documents, or producing it, must wait: a
 * document to be sent is privileged and not withheld, and once stamped it can
 * no longer be withheld. Each blocker's first sentence, or null. One pass
 * over the set's documents serves both.
 */
export function commitBlockers(set: Pick<ProductionDetail, "items">): { stamp: string | null; produce: string | null } {
  // The documents to stamp are the unwithheld ones not stamped yet: their undetermined ones are among the set's.
  const produce = undeterminedDocuments(set.items);
  const stamp = produce.filter((item) => !isStamped(item));
  const blocker = (undetermined: readonly ProductionItemView[]) => (undetermined.length === 0 ? null : firstSentence(undeterminedBlocker(undetermined)));
  return { stamp: blocker(stamp), produce: blocker(produce) };
}
