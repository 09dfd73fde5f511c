// The Authority panel: a case-law search over the matter's research, and the
// table of authorities the paper would print; choosing a case shows that case
// in place of all three until "Back".

import { useState } from "react";
import type { PanelHost } from "../../window/slots";
import { PanelSearch } from "../shared";
import { AuthorityCasePanel } from "./AuthorityCasePanel";
import { MatterResearchList } from "./MatterResearchList";
import { TableOfAuthoritiesPanel } from "./TableOfAuthoritiesPanel";

export function AuthorityPanel({ host }: { host: PanelHost }) {
  const [search, setSearch] = useState("");
  const [chosen, setChosen] = useState<string | null>(null);

  if (chosen !== null) return <AuthorityCasePanel key={chosen} host={host} authorityId={chosen} onBack={() => setChosen(null)} />;

  return (
    <div className="composer-pn composer-pn-authority">
      <PanelSearch label="Search case law" value={search} onChange={setSearch} />
      <MatterResearchList matterId={host.ctx.matterId} search={search} onOpen={setChosen} />
      <TableOfAuthoritiesPanel host={host} />
    </div>
  );
}
