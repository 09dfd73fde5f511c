// The disclosure as an item: its people, documents, damages and insurance
// across four tabs, with its export.

import { FileText } from "lucide-react";
import { useState } from "react";
import type { ItemViewProps } from "../../shell";
import { DataGrid, Inspector, QueryNotice, SubTabs, type GridColumn } from "../../shell/kit";
import { documentColumns, personColumns, DisclosureDetails } from "./DisclosuresArea";
import { exportDisclosure } from "./disclosureExport";
import { damageAmountText, insuranceStatusTable, type DisclosedDamage, type DisclosedInsurance } from "./disclosures";
import { useDisclosure } from "./hooks";
import { DiscoveryPill, ItemState, ItemToolbar } from "./pieces";

const damageColumns: GridColumn<DisclosedDamage>[] = [
  { key: "category", label: "Category", width: "minmax(200px,1fr)", render: (row) => row.category, sort: (row) => row.category },
  { key: "amount", label: "Amount", width: "130px", className: "num", align: "right", render: (row) => damageAmountText(row) || "—", sort: (row) => row.amount },
  { key: "computation", label: "Computation", width: "280px", className: "muted", render: (row) => row.computation },
  { key: "evidence", label: "Evidence", width: "140px", render: (row) => (row.evidence.length === 0 ? "—" : row.evidence.join(" ")) },
];

const insuranceColumns: GridColumn<DisclosedInsurance>[] = [
  { key: "description", label: "Agreement", width: "minmax(200px,1fr)", render: (row) => row.description, sort: (row) => row.description },
  { key: "party", label: "Party", width: "220px", className: "muted", render: (row) => row.party || "—", sort: (row) => row.party },
  {
    key: "status",
    label: "Status",
    width: "120px",
    render: (row) => <DiscoveryPill label={insuranceStatusTable[row.status].label} tone={insuranceStatusTable[row.status].tone} />,
    sort: (row) => row.status,
  },
];

export function DisclosureItem({ ctx, id, mode }: ItemViewProps) {
  const query = useDisclosure(ctx.matterId, id);
  const [tab, setTab] = useState("people");
  const [selection, setSelection] = useState<string[]>([]);
  const disclosure = query.data && query.data.id === id ? query.data : null;
  if (!disclosure) {
    return <ItemState query={query} icon={<FileText className="i" aria-hidden />} failure="Can’t open these disclosures" />;
  }
  const changeTab = (next: string) => {
    setTab(next);
    setSelection([]);
  };
  const common = { selection, onSelection: setSelection, minWidth: 820 };
  return (
    <div className="main discovery-area">
      <QueryNotice query={query} />
      <ItemToolbar ctx={ctx} mode={mode} kind="disclosure" id={disclosure.id} title={disclosure.title}>
        {mode !== "compact" && ctx.can("disclosure.export") ? (
          <button type="button" className="btn secondary" onClick={() => void exportDisclosure(ctx.matterId, disclosure.id)}>
            Export
          </button>
        ) : null}
      </ItemToolbar>
      <SubTabs
        tabs={[
          { key: "people", label: "People", count: disclosure.peopleList.length },
          { key: "documents", label: "Documents", count: disclosure.documentList.length },
          { key: "damages", label: "Damages", count: disclosure.damages.length },
          { key: "insurance", label: "Insurance", count: disclosure.insuranceList.length },
        ]}
        active={tab}
        onChange={changeTab}
      />
      <div className="split">
        {tab === "people" ? (
          <DataGrid rows={disclosure.peopleList} getId={(row) => row.id} columns={personColumns} label="People disclosed" empty="No people" {...common} />
        ) : tab === "documents" ? (
          <DataGrid rows={disclosure.documentList} getId={(row) => row.id} columns={documentColumns} label="Documents disclosed" empty="No documents" {...common} />
        ) : tab === "damages" ? (
          <DataGrid rows={disclosure.damages} getId={(row) => row.id} columns={damageColumns} label="Damages computation" empty="No damages" {...common} />
        ) : (
          <DataGrid rows={disclosure.insuranceList} getId={(row) => row.id} columns={insuranceColumns} label="Insurance agreements" empty="No insurance agreements" {...common} />
        )}
        {mode !== "compact" && ctx.inspector ? (
          <Inspector label="Details">
            <DisclosureDetails disclosure={disclosure} />
          </Inspector>
        ) : null}
      </div>
    </div>
  );
}

export default DisclosureItem;
