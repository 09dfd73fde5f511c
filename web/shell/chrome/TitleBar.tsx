// The case window's title bar: the case switcher (or the plain title), the
// case search in the middle, and a slot for actions at the right. The whole
// bar moves the window when dragged outside its controls.

import { ChevronDown, Search } from "lucide-react";
import type { ReactNode } from "react";
import { dragRegionAttribute, isMac, modKeyLabel } from "../../bridge";

export interface TitleBarProps {
  caseName: string;
  tabTitle?: string | null;
  onSearch: () => void;
  onSwitchCase?: () => void;
  actions?: ReactNode;
}

export function TitleBar({ caseName, tabTitle, onSearch, onSwitchCase, actions }: TitleBarProps) {
  const drag = { [dragRegionAttribute]: "" };
  return (
    <header className={isMac ? "titlebar mac" : "titlebar"} {...drag} data-testid="titlebar">
      <div className="title-left" {...drag}>
        {onSwitchCase ? (
          <button type="button" className="case-menu" title="Switch case" aria-haspopup="dialog" onClick={onSwitchCase}>
            <span className="name">{caseName}</span>
            <ChevronDown aria-hidden />
          </button>
        ) : (
          <span className="chrome-title ellipsis">
            {caseName}
            {tabTitle ? <span> — {tabTitle}</span> : null}
          </span>
        )}
      </div>
      <div className="grow" {...drag} />
      <button type="button" className="field search chrome-search" aria-label="Search this case" onClick={onSearch}>
        <Search className="i" aria-hidden />
        <span className="chrome-grow">Search this case</span>
        <span className="kbd">{modKeyLabel}K</span>
      </button>
      <div className="grow" {...drag} />
      <div className="actions">{actions}</div>
    </header>
  );
}
