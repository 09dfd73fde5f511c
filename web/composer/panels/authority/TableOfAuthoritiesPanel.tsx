// What the paper's table of authorities will list: the cases and provisions
// inserted from the library, and the citations typed as plain text, which
// nothing has checked.

import { useMemo } from "react";
import { authorityGroups, tableOfAuthoritiesEntries, typedCitations } from "../../cite";
import type { PanelHost } from "../../window/slots";
import { PanelEmpty, PanelSection, revealBlock } from "../shared";

export const tableOfAuthoritiesHint = "Inserted from Authority: written from the stored record. Typed: not checked against the library.";

export function TableOfAuthoritiesPanel({ host }: { host: PanelHost }) {
  const { doc, editor } = host;
  const groups = useMemo(() => {
    const library = tableOfAuthoritiesEntries(doc);
    const typed = typedCitations(doc);
    const shown = authorityGroups
      .map((group) => ({ ...group, library: library.filter((entry) => entry.group === group.key), typed: typed.filter((entry) => entry.group === group.key) }))
      .filter((group) => group.library.length + group.typed.length > 0);
    return { shown, count: library.length + typed.length };
  }, [doc]);

  return (
    <PanelSection title="Table of Authorities" count={groups.count} hint={tableOfAuthoritiesHint}>
      {groups.count === 0 ? <PanelEmpty>No authorities cited</PanelEmpty> : null}
      {groups.shown.map((group) => (
        <div key={group.key} className="composer-pn-toa-group" role="group" aria-label={group.label}>
          <div className="composer-pn-toa-label">{group.label}</div>
          <ul className="composer-pn-toa">
            {group.library.map((entry) => (
              <li key={entry.key} className="composer-pn-toa-entry">
                <span>
                  <i>{entry.label.slice(0, entry.nameEnd)}</i>
                  {entry.label.slice(entry.nameEnd)}
                </span>
                <span className="pill green">Library</span>
              </li>
            ))}
            {group.typed.map((entry) => (
              <li key={entry.key}>
                <button type="button" className="composer-pn-toa-entry composer-pn-toa-typed" onClick={() => revealBlock(editor, entry.blockIds[0])}>
                  <span>{entry.text}</span>
                  <span className="pill amber">Unverified</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      ))}
    </PanelSection>
  );
}
