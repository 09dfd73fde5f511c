// The damages' writes. Edits of a line carry the version they were made on and
// each reply's version replaces it; the inputs table is saved one request at
// a time, and its undo walks back in the opposite order.

import { useQueryClient } from "@tanstack/react-query";
import { matterPath } from "../../bridge";
import { createWithReadBack, onceEach, performOnce, performUndoable } from "../../shell/kit";
import {
  chronologyKeys,
  chronologyLiveReader,
  chronologyMutate,
  damageView,
  fieldChanges,
  pickDefined,
  useChronologyRefresh,
  withChronologyConflictMessage,
  type DamageLine,
} from "./data";
import { approvalLabel, damageCurrentFields, damagePatchKeys, planInputs, runInputRequests, type DamageFields, type InputRequest, type InputRow, type NewDamage } from "./damageModel";
import { evaluateDamageFormula } from "./formula";
import { addedLabel } from "./timelineModel";

const enc = encodeURIComponent;

export function useDamageActions(matterId: string) {
  const refresh = useChronologyRefresh();
  const client = useQueryClient();
  const path = (id?: string, rest = "") => matterPath(matterId, id === undefined ? "/damages" : `/damages/${enc(id)}${rest}`);

  // PATCHes of one line, each carrying the version the last reply gave.
  const linePatcher = (line: DamageLine) => {
    let version = line.version;
    const patchLine = (fields: DamageFields) =>
      withChronologyConflictMessage(async () => {
        const reply = await chronologyMutate("PATCH", path(line.id), { ...fields, ifVersion: version }, damageView);
        if (reply.version) version = reply.version;
        return reply;
      }, refresh);
    return {
      patchLine,
      version: () => version,
      setVersion: (next: string) => {
        if (next) version = next;
      },
    };
  };

  const add = (fields: NewDamage) => {
    let createdId = "";
    return performUndoable({
      label: addedLabel(fields.theory),
      run: async () => {
        const known = client.getQueryData<{ items: DamageLine[] }>(chronologyKeys.damages(matterId))?.items.map((line) => line.id) ?? null;
        const created = await createWithReadBack(() => chronologyMutate("POST", path(), fields, damageView), {
          key: `damages:${matterId}`,
          sent: { category: fields.category, theory: fields.theory.trim(), claimantText: fields.claimantText, countNumbers: [...fields.countNumbers].sort((a, b) => a - b) },
          known,
          list: async () => (await chronologyLiveReader.damages(matterId)).items,
          idOf: (line) => line.id,
          fieldsOf: (line) => ({
            category: line.category,
            theory: line.theory,
            claimantText: line.claimantText,
            countNumbers: line.counts.map((count) => count.number).sort((a, b) => a - b),
          }),
          found: (line) => line,
          what: "the damages line",
        });
        createdId = created.id;
      },
      undo: () => chronologyMutate("DELETE", path(createdId), {}, () => undefined),
      refresh,
    });
  };

  const update = (line: DamageLine, fields: DamageFields, label = `Edited ${line.code}`) => {
    const changes = fieldChanges(damageCurrentFields(line), pickDefined(fields, damagePatchKeys));
    if (!changes) return Promise.resolve(true);
    const { patchLine } = linePatcher(line);
    return performUndoable({ label, run: () => patchLine(changes.after), undo: () => patchLine(changes.old), refresh });
  };

  const saveInputs = (line: DamageLine, rows: readonly InputRow[], claimed: string | null | undefined) => {
    const plan = planInputs(line, rows, claimed);
    if (!plan) return Promise.resolve(true);
    const patcher = linePatcher(line);
    const send = async (request: InputRequest): Promise<DamageLine> => {
      if (request.kind === "claimed") return patcher.patchLine({ amountClaimed: request.amountClaimed });
      const reply =
        request.kind === "delete"
          ? await chronologyMutate("DELETE", path(line.id, `/inputs/${request.ordinal}`), {}, damageView)
          : request.kind === "change"
            ? await chronologyMutate("PATCH", path(line.id, `/inputs/${request.ordinal}`), request.body, damageView)
            : await chronologyMutate("POST", path(line.id, "/inputs"), pickDefined(request.body, ["label", "value", "unit", "evidenceCode", "note", "ordinal"]), damageView);
      patcher.setVersion(reply.version);
      return reply;
    };
    let given: number[] = [];
    // What the line holds as far as this action knows, so a redo notes fresh ordinals.
    let current = line;
    return performUndoable({
      label: `Updated ${line.code} inputs`,
      run: async () => {
        const done = await runInputRequests({ ...current, version: patcher.version() }, plan.run, send);
        given = done.given;
        current = done.line;
      },
      undo: async () => {
        current = (await runInputRequests({ ...current, version: patcher.version() }, plan.undo(given), send)).line;
      },
      refresh,
    });
  };

  const useCalculated = (line: DamageLine) => {
    const figure = evaluateDamageFormula(line.formula, line.inputs);
    if (!figure.ok) return Promise.resolve(false);
    const { patchLine } = linePatcher(line);
    return performUndoable({
      label: `Set ${line.code} to the calculated figure`,
      run: () => patchLine({ amountClaimed: figure.value }),
      undo: () => patchLine({ amountClaimed: line.amountClaimed }),
      refresh,
    });
  };

  const approve = (line: DamageLine, next: { attorneyApproved: boolean; disclosureReady: boolean }) => {
    const before = { attorneyApproved: line.attorneyApproved, disclosureReady: line.disclosureReady };
    return performUndoable({
      label: approvalLabel(line, next),
      run: () => chronologyMutate("POST", path(line.id, "/approve"), next, damageView),
      undo: () => chronologyMutate("POST", path(line.id, "/approve"), before, damageView),
      refresh,
    });
  };

  const remove = (lines: readonly DamageLine[]) =>
    performOnce(
      lines.length === 1 ? `Deleted ${lines[0].code}` : `Deleted ${lines.length} items`,
      async () => {
        for (const line of lines) await chronologyMutate("DELETE", path(line.id), {}, () => undefined);
      },
      refresh,
    );

  // One damages write at a time: a second press while one runs does nothing.
  return onceEach(`damages:${matterId}`, { add, update, saveInputs, useCalculated, approve, remove });
}

export type DamageActions = ReturnType<typeof useDamageActions>;
