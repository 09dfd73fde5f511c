// The AI pane: how much AI each person of the case's firm used this period,
// and whether AI may read firm-drive files (set in the Files pane).

import { useQuery } from "@tanstack/react-query";
import { ExternalLink } from "lucide-react";
import { useState } from "react";
import { openWebPage } from "../../bridge";
import { formatCount, formatDate } from "../../shell";
import { DataGrid, type GridColumn } from "../../shell/kit";
import { filesSettingsQuery } from "../../workspace/caseFolder";
import { lastDayOfPeriod, usageShares, type UsageRow } from "./aiModel";
import { aiUsageQuery } from "./calls";
import { GridBox, PrefRow, SectionBar, SwitchButton } from "./controls";
import { NoCase } from "./FirmPane";
import type { PaneProps } from "./panes";
import { useFocusMatter } from "./useFocusMatter";

const columns: GridColumn<UsageRow>[] = [
  { key: "person", label: "Person", width: "minmax(140px,1fr)", sort: (row) => row.name, render: (row) => row.name },
  { key: "tokens", label: "Tokens", width: "100px", align: "right", className: "mono", sort: (row) => row.tokens, render: (row) => formatCount(row.tokens) },
  {
    key: "share",
    label: "Share",
    width: "140px",
    sort: (row) => row.tokens,
    render: (row) => (
      <span className="prefs-share">
        <span className="prefs-bar" aria-hidden>
          <span style={{ width: `${row.share}%` }} />
        </span>
        <span className="muted mono">{row.share}%</span>
      </span>
    ),
  },
];

function Usage({ matterId }: { matterId: string }) {
  const usage = useQuery(aiUsageQuery(matterId));
  const settings = useQuery(filesSettingsQuery(matterId));
  const [selection, setSelection] = useState<string[]>([]);
  const rows = usage.data ? usageShares(usage.data.byPerson) : [];
  return (
    <>
      {usage.data ? (
        <PrefRow label="Period">
          {formatDate(usage.data.periodStart)} – {formatDate(lastDayOfPeriod(usage.data.periodEnd))}
        </PrefRow>
      ) : null}
      <div className="prefs-section">By person</div>
      <GridBox maxHeight={220}>
        <DataGrid<UsageRow>
          label="AI use by person"
          rows={rows}
          getId={(row) => row.rowId}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "tokens", dir: -1 }}
          minWidth={380}
          empty="No AI use this period"
        />
      </GridBox>
      {settings.data ? (
        <>
          <div className="prefs-section">Firm drive</div>
          <PrefRow label="AI can read firm-drive files" hint="Set by an administrator in Settings › Files.">
            <span className="prefs-inline">
              <SwitchButton label="AI can read firm-drive files" on={settings.data.aiOnLocalFiles} disabled onChange={() => {}} />
              <span className="muted">{settings.data.aiOnLocalFiles ? "On · Files" : "Off · Files"}</span>
            </span>
          </PrefRow>
        </>
      ) : null}
    </>
  );
}

export function AiUsagePane({ focusMatter }: PaneProps) {
  const focus = useFocusMatter(focusMatter);
  if (focus.id === null) return <NoCase loading={focus.loading} />;
  return (
    <div className="prefs-form" data-testid="ai-pane">
      <SectionBar title="Usage this period">
        <button type="button" className="btn secondary" onClick={() => void openWebPage("/usage").catch(() => {})}>
          Usage on the web…
          <ExternalLink size={13} aria-hidden />
        </button>
      </SectionBar>
      <Usage key={focus.id} matterId={focus.id} />
    </div>
  );
}
