// The launcher's two-column layout: the brand column and the form column,
// with a strip across the top by which the window is dragged.

import type { ReactNode } from "react";
import { dragRegionAttribute } from "../../bridge";

export function LaunchLayout({ children }: { children: ReactNode }) {
  return (
    <div className="launch" data-testid="launch">
      <div className="drag" {...{ [dragRegionAttribute]: "" }} />
      <div className="brand">
        <img className="wm-light" src="/brand/quorva-jyx-logo.svg" alt="Quorva Jyx" height={46} />
        <img className="wm-dark" src="/brand/quorva-jyx-logo-dark.svg" alt="Quorva Jyx" height={46} />
        <div className="chrome-grow" />
        <small className="chrome-notice">© Quorva Jyx</small>
      </div>
      <div className="form">{children}</div>
    </div>
  );
}
