// The transactions' writes: an edit carries the version it was made on, each
// reply's version replaces it, and a stale one is reworded after a refresh.

import { useQueryClient } from "@tanstack/react-query";
import { matterPath } from "../../bridge";
import { createWithReadBack, onceEach, performOnce, performUndoable } from "../../shell/kit";
import {
  chronologyKeys,
  chronologyLiveReader,
  chronologyMutate,
  fieldChanges,
  pickDefined,
  transactionView,
  useChronologyRefresh,
  withChronologyConflictMessage,
  type TransactionRecord,
} from "./data";
import { transactionCurrentFields, transactionFields, type TransactionFields } from "./transactionModel";

const enc = encodeURIComponent;

/** The fields a lost create is told by; an amount by its value, whatever zeros end it. */
function comparable(fields: Partial<TransactionFields>): Record<string, unknown> {
  const amount = fields.amount;
  return typeof amount === "string" ? { ...fields, amount: amount.replace(/(\.\d*?)0+$/, "$1").replace(/\.$/, "") } : { ...fields };
}

export function useTransactionActions(matterId: string) {
  const refresh = useChronologyRefresh();
  const client = useQueryClient();
  const path = (id?: string) => matterPath(matterId, id === undefined ? "/transactions" : `/transactions/${enc(id)}`);

  const add = (fields: TransactionFields) => {
    const body = pickDefined(fields, transactionFields);
    let createdId = "";
    return performUndoable({
      label: "Added a transaction",
      run: async () => {
        const known = client.getQueryData<{ items: TransactionRecord[] }>(chronologyKeys.transactions(matterId))?.items.map((row) => row.id) ?? null;
        const created = await createWithReadBack(() => chronologyMutate("POST", path(), body, transactionView), {
          key: `transactions:${matterId}`,
          sent: comparable(body),
          known,
          list: async () => (await chronologyLiveReader.transactions(matterId)).items,
          idOf: (row) => row.id,
          fieldsOf: (row) => comparable(transactionCurrentFields(row)),
          found: (row) => row,
          what: "the transaction",
        });
        createdId = created.id;
      },
      undo: () => chronologyMutate("DELETE", path(createdId), {}, () => undefined),
      refresh,
    });
  };

  const update = (transaction: TransactionRecord, fields: TransactionFields) => {
    const changes = fieldChanges(transactionCurrentFields(transaction), pickDefined(fields, transactionFields));
    if (!changes) return Promise.resolve(true);
    let version = transaction.version;
    const send = (values: TransactionFields) =>
      withChronologyConflictMessage(async () => {
        const reply = await chronologyMutate("PATCH", path(transaction.id), { ...values, ifVersion: version }, transactionView);
        if (reply.version) version = reply.version;
      }, refresh);
    return performUndoable({ label: `Edited ${transaction.code}`, run: () => send(changes.after), undo: () => send(changes.old), refresh });
  };

  const remove = (rows: readonly TransactionRecord[]) => {
    const label = rows.length === 1 ? `Deleted ${rows[0].code}` : `Deleted ${rows.length} transactions`;
    return performOnce(label, () => Promise.all(rows.map((t) => chronologyMutate("DELETE", path(t.id), {}, () => undefined))), refresh);
  };

  // One transaction write at a time: a second press while one runs does nothing.
  return onceEach(`transactions:${matterId}`, { add, update, remove });
}
