// The Security pane: two-step sign-in and the password. Both are managed on
// the web service's own site; nothing changes from the desktop.

import { useQuery } from "@tanstack/react-query";
import { ExternalLink } from "lucide-react";
import { openWebPage } from "../../bridge";
import { meQuery } from "../../shell";
import { PrefRow } from "./controls";
import { PaneFailure } from "./PaneState";

const securityHint = "Opens Security on the web.";

function WebButton({ label }: { label: string }) {
  return (
    <button type="button" className="btn secondary" onClick={() => void openWebPage("/security").catch(() => {})}>
      {label}
      <ExternalLink size={13} aria-hidden />
    </button>
  );
}

export function SecurityPane() {
  const me = useQuery(meQuery);
  if (me.isPending) return null;
  if (me.isError) return <PaneFailure title="Couldn’t load your sign-in" />;
  const on = me.data.mfaEnabled;
  return (
    <div className="prefs-form" data-testid="security-pane">
      <div className="prefs-section">Two-step sign-in</div>
      <PrefRow label="Status">
        <span className={on ? "pill green" : "pill amber"}>{on ? "On" : "Off"}</span>
      </PrefRow>
      <PrefRow label={on ? "Manage" : "Set up"} hint={securityHint}>
        <WebButton label={on ? "Manage Two-Step Sign-In" : "Set Up Two-Step Sign-In"} />
      </PrefRow>
      {on ? (
        <PrefRow label="Recovery codes" hint={securityHint}>
          <WebButton label="Make New Recovery Codes" />
        </PrefRow>
      ) : null}
      <div className="prefs-section">Password</div>
      <PrefRow label="Password" hint={securityHint}>
        <WebButton label="Change Password" />
      </PrefRow>
    </div>
  );
}
