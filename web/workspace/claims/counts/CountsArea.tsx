// The counts area: the list of counts and the list of all elements, each with
// its own selection, and their inspectors.

import { Scale, Sparkles } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { modKeyLabel } from "../../../bridge";
import { countText, countTitle, formatNumber, romanNumeral, type AreaContext } from "../../../shell";
import {
  AreaToolbar,
  DataGrid,
  EmptyInspector,
  gridReading,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  LinkRow,
  matchesFilter,
  RefreshNotice,
  useViewState,
  type MenuItem,
} from "../../../shell/kit";
import { useClaimsActions } from "../actions";
import { elementLabel, elementStatusLabels, knowledgeLabels, labelOf, wordOf } from "../labels";
import type { CountRow, CountView, ElementRow } from "../mappers";
import { ClaimsEmpty, ElementPanel, LabelPill, SupportMeter, copyText as copy } from "../pieces";
import { useCount, useCounts, useElements } from "../queries";
import { askAboutCount, countColumns, countPermissions, elementColumns } from "./countsModel";
import { AssessElementLoader, EditCountLoader } from "./dialogs";

type Tab = "counts" | "elements";

/** The witnesses of a count that an element lists, with what they know as detail. */
export function elementWitnesses(count: CountView, ids: readonly string[]) {
  return count.witnesses
    .filter((w) => ids.includes(w.id))
    .map((w) => ({ id: w.id, name: w.name, detail: w.basis ? wordOf(knowledgeLabels, w.basis) : null }));
}

export function CountsArea({ ctx }: { ctx: AreaContext }) {
  const m = ctx.matterId;
  const may = countPermissions(ctx);
  const counts = useCounts(m);
  const countsReading = useViewState(counts);
  const elements = useElements(m);
  const elementsReading = useViewState(elements);
  const [tab, setTab] = useState<Tab>("counts");
  const [filter, setFilter] = useState("");
  const [countSelection, setCountSelection] = useState<string[]>([]);
  const [elementSelection, setElementSelection] = useState<string[]>([]);
  const [editing, setEditing] = useState<number | null>(null);
  const [assessing, setAssessing] = useState<ElementRow | null>(null);

  const countRows = useMemo(
    () =>
      (counts.data?.items ?? []).filter((c) =>
        matchesFilter(filter, romanNumeral(c.number), c.title, c.assertedAgainst.join(" "), c.claimText),
      ),
    [counts.data, filter],
  );
  const elementRows = useMemo(
    () =>
      (elements.data?.items ?? []).filter((e) =>
        matchesFilter(filter, e.title, e.statement, e.countTitle, elementLabel(e.countNumber, e.ordinal)),
      ),
    [elements.data, filter],
  );

  const selection = tab === "counts" ? countSelection : elementSelection;
  const total = tab === "counts" ? counts.data?.total : elements.data?.total;
  useEffect(() => {
    if (selection.length > 0) ctx.setStatus(`${formatNumber(selection.length)} selected`);
    else if (total !== undefined) ctx.setStatus(`${total} ${tab === "counts" ? "counts" : "elements"}`);
    else ctx.setStatus("");
  }, [ctx, selection.length, total, tab]);

  const openCount = (c: Pick<CountRow, "number" | "title">, how: "tab" | "window" | "look") => {
    const title = countTitle(c.number, c.title);
    if (how === "tab") ctx.openItem("count", String(c.number), title);
    else if (how === "window") ctx.openWindow("count", String(c.number), title);
    else ctx.quickLook("count", String(c.number), title);
  };
  const openElement = (e: ElementRow, how: "tab" | "window" | "look") => openCount({ number: e.countNumber, title: e.countTitle }, how);

  const countMenu = (rows: CountRow[]): MenuItem[] => {
    const items: MenuItem[] = [];
    if (rows.length === 1 && may.edit) items.push({ label: "Edit Count…", onSelect: () => setEditing(rows[0].number) });
    if (rows.length === 1 && may.ask) items.push({ label: "Ask AI About This", shortcut: `${modKeyLabel}J`, onSelect: () => askAboutCount(ctx, rows[0]) });
    if (items.length > 0) items.push("sep");
    items.push({
      label: rows.length === 1 ? "Copy Claim" : `Copy ${rows.length} Claims`,
      onSelect: () => copy(rows.map((c) => `${countTitle(c.number, c.title)}: ${c.claimText}`).join("\n")),
    });
    return items;
  };
  const elementMenu = (rows: ElementRow[]): MenuItem[] => {
    const items: MenuItem[] = [];
    if (rows.length === 1 && may.assess) items.push({ label: "Assess Element…", onSelect: () => setAssessing(rows[0]) }, "sep");
    items.push({
      label: "Copy Element",
      disabled: rows.length !== 1,
      onSelect: () => copy(`${elementLabel(rows[0].countNumber, rows[0].ordinal)} ${rows[0].title}: ${rows[0].statement}`),
    });
    return items;
  };

  const singleCount = tab === "counts" && countSelection.length === 1 ? Number(countSelection[0]) : null;
  const singleElement = tab === "elements" && elementSelection.length === 1 ? elementRows.find((e) => e.id === elementSelection[0]) : undefined;
  const filtered = filter.trim() !== "";

  return (
    <div className="main claims-area">
      <AreaToolbar
        title={tab === "counts" ? "Counts" : "All elements"}
        count={total}
        filter={filter}
        onFilter={setFilter}
        inspector={ctx.inspector}
        onToggleInspector={ctx.toggleInspector}
      >
        <div className="claims-seg" role="tablist" aria-label="Show">
          {(["counts", "elements"] as const).map((key) => (
            <button key={key} type="button" role="tab" aria-selected={tab === key} className={tab === key ? "on" : undefined} onClick={() => setTab(key)}>
              {key === "counts" ? "Counts" : "All elements"}
            </button>
          ))}
        </div>
      </AreaToolbar>
      <RefreshNotice state={countsReading.state} onRetry={countsReading.retry} />
      <div className="split">
        {tab === "counts" ? (
          <DataGrid<CountRow>
            rows={countRows}
            getId={(c) => String(c.number)}
            columns={countColumns}
            selection={countSelection}
            onSelection={setCountSelection}
            defaultSort={{ key: "number", dir: 1 }}
            label="Counts"
            minWidth={820}
            {...gridReading(countsReading.state, <ClaimsEmpty icon={Scale} title={filtered ? "No matches" : "No counts yet"} />, countsReading.retry)}
            onOpen={(c) => openCount(c, "tab")}
            onOpenWindow={(c) => openCount(c, "window")}
            onQuickLook={(c) => openCount(c, "look")}
            menu={countMenu}
          />
        ) : (
          <DataGrid<ElementRow>
            rows={elementRows}
            getId={(e) => e.id}
            columns={elementColumns}
            selection={elementSelection}
            onSelection={setElementSelection}
            defaultSort={{ key: "count", dir: 1 }}
            label="All elements"
            minWidth={900}
            {...gridReading(elementsReading.state, <ClaimsEmpty icon={Scale} title={filtered ? "No matches" : "No elements yet"} />, elementsReading.retry)}
            onOpen={(e) => openElement(e, "tab")}
            onOpenWindow={(e) => openElement(e, "window")}
            onQuickLook={(e) => openElement(e, "look")}
            menu={elementMenu}
          />
        )}
        {ctx.inspector && singleCount !== null ? (
          <CountInspector ctx={ctx} number={singleCount} onEdit={may.edit ? () => setEditing(singleCount) : undefined} />
        ) : ctx.inspector && singleElement ? (
          <ElementInspector ctx={ctx} row={singleElement} onAssess={may.assess ? () => setAssessing(singleElement) : undefined} />
        ) : (
          <EmptyInspector />
        )}
      </div>
      {editing !== null ? <EditCountLoader ctx={ctx} number={editing} onClose={() => setEditing(null)} /> : null}
      {assessing ? <AssessElementLoader ctx={ctx} row={assessing} onClose={() => setAssessing(null)} /> : null}
    </div>
  );
}

export function CountInspector({ ctx, number, onEdit }: { ctx: AreaContext; number: number; onEdit?: () => void }) {
  const { data } = useCount(ctx.matterId, String(number));
  const may = countPermissions(ctx);
  if (!data || data.number !== number) return <Inspector />;
  const roman = romanNumeral(data.number);
  return (
    <Inspector>
      <InspectorHead icon={<Scale className="i" />} title={data.title} sub={data.paragraphs ? `Count ${roman} · ${data.paragraphs}` : `Count ${roman}`} />
      {onEdit || may.ask ? (
        <div className="claims-actions">
          <div className="grow" />
          {may.ask ? (
            <button type="button" className="icon-btn" aria-label="Ask AI" title="Ask AI" onClick={() => askAboutCount(ctx, data)}>
              <Sparkles className="i" aria-hidden />
            </button>
          ) : null}
          {onEdit ? (
            <button type="button" className="btn secondary" onClick={onEdit}>
              Edit
            </button>
          ) : null}
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Assessment", data.assessment ? <LabelPill l={labelOf(elementStatusLabels, data.assessment)} /> : "—"],
          ["Asserted by", data.assertedBy.join("; ")],
          ["Against", <span title={data.assertedAgainst.join("; ")}>{data.assertedAgainst.join("; ")}</span>],
          ["Supported", `${data.elementsSupported} of ${countText(data.elementCount, "element")}`],
          ["Allegations", data.allegationCount],
          ["Facts", data.factCount],
          ["Evidence", data.evidenceCount],
          ["Witnesses", data.witnessCount],
          ["Open gaps", data.openGaps],
        ]}
      />
      <InspectorSection title="Elements" count={data.elements.length}>
        {data.elements.map((e) => (
          <LinkRow
            key={e.id}
            icon={<Scale className="i" />}
            label={`${e.ordinal}. ${e.title}`}
            detail={<SupportMeter level={e.supportLevel} status={e.status} />}
            // An element has no item of its own: it opens within its count.
            onClick={() => ctx.openItem("count", String(data.number), countTitle(data.number, data.title))}
          />
        ))}
      </InspectorSection>
    </Inspector>
  );
}

export function ElementInspector({ ctx, row, onAssess }: { ctx: AreaContext; row: ElementRow; onAssess?: () => void }) {
  const { data } = useCount(ctx.matterId, String(row.countNumber));
  const actions = useClaimsActions(ctx.matterId);
  const may = countPermissions(ctx);
  const el = data && data.number === row.countNumber ? data.elements.find((e) => e.id === row.id) : undefined;
  if (!data || !el) return <Inspector />;
  const label = elementLabel(el.countNumber, el.ordinal);
  return (
    <Inspector>
      <ElementPanel
        ctx={ctx}
        el={el}
        gaps={data.gaps.filter((g) => el.gapIds.includes(g.id))}
        witnesses={elementWitnesses(data, el.witnessIds)}
        onAssess={onAssess}
        onStatus={
          may.assess
            ? (status) =>
                void actions.updateElement(el, { status }, `Set ${label} to ${labelOf(elementStatusLabels, status).label.toLowerCase()}`)
            : undefined
        }
      />
    </Inspector>
  );
}
