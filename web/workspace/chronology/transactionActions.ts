// The transactions' writes: an edit carries the version it was made on, each
// reply's version replaces it, and a stale one is reworded after a refresh.

import { matterPath } from "../../bridge";
import { onceEach, performOnce, performUndoable } from "../../shell/kit";
import { chronologyMutate, fieldChanges, pickDefined, transactionView, useChronologyRefresh, withChronologyConflictMessage, type TransactionRecord } from "./data";
import { transactionCurrentFields, transactionFields, type TransactionFields } from "./transactionModel";

const enc = encodeURIComponent;

export function useTransactionActions(matterId: string) {
  const refresh = useChronologyRefresh();
  const path = (id?: string) => matterPath(matterId, id === undefined ? "/transactions" : `/transactions/${enc(id)}`);

  const add = (fields: TransactionFields) => {
    const body = pickDefined(fields, transactionFields);
    let createdId = "";
    return performUndoable({
      label: "Added a transaction",
      run: async () => {
        createdId = (await chronologyMutate("POST", path(), body, transactionView)).id;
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
