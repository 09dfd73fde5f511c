// The Connections pane: the firm's and the user's connections to other
// systems, read again while the window is in view, with buttons to the web
// service's pages where they are made and managed.

import { useQuery } from "@tanstack/react-query";
import { ExternalLink, Info, Link2, Mail } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { openWebPage } from "../../bridge";
import { formatDateTime } from "../../shell";
import { integrationDescriptions, integrationPill } from "./aiModel";
import { integrationsQuery, type IntegrationReading } from "./calls";
import { SectionBar } from "./controls";

/** The connections are read again this often while the window is in view. */
export const integrationsPollMs = 20_000;

const isShown = () => document.visibilityState !== "hidden";

/**
 * Whether the window is in view (not hidden or minimised); `onFront` runs
 * whenever it comes back into view or to the front.
 */
export function useWindowShown(onFront: () => void): boolean {
  const [shown, setShown] = useState(isShown);
  const front = useRef(onFront);
  front.current = onFront;
  useEffect(() => {
    const onVisibility = () => {
      const now = isShown();
      setShown(now);
      if (now) front.current();
    };
    const onFocus = () => front.current();
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("focus", onFocus);
    return () => {
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("focus", onFocus);
    };
  }, []);
  return shown;
}

const open = (path: string) => void openWebPage(path).catch(() => {});

function IntegrationCard({ integration }: { integration: IntegrationReading }) {
  const Icon = integration.key === "mail" ? Mail : Link2;
  const description = integrationDescriptions[integration.key];
  const pill = integrationPill(integration);
  return (
    <div className="prefs-case" data-testid="integration" data-key={integration.key}>
      <span className="prefs-tile" data-icon={integration.key === "mail" ? "mail" : "link"}>
        <Icon size={16} aria-hidden />
      </span>
      <div className="prefs-device">
        <div className="prefs-device-name">
          <b>{integration.name}</b>
          {description ? (
            <span className="prefs-hint muted" title={description} role="img" aria-label={description}>
              <Info size={13} aria-hidden />
            </span>
          ) : null}
        </div>
        <div className="muted ellipsis">
          {integration.account ?? "—"}
          {integration.lastSyncAt ? ` · Last sync ${formatDateTime(integration.lastSyncAt)}` : ""}
        </div>
      </div>
      <span className={`pill ${pill.tone}`}>{pill.label}</span>
      <button type="button" className="btn secondary prefs-connect" disabled={!integration.available} onClick={() => open(integration.webPath)}>
        {integration.status === "NOT_CONNECTED" ? "Connect…" : "Manage…"}
      </button>
    </div>
  );
}

export function ConnectionsPane() {
  const refetchRef = useRef<() => void>(() => {});
  const shown = useWindowShown(() => refetchRef.current());
  const integrations = useQuery({
    ...integrationsQuery,
    refetchOnMount: "always",
    refetchOnWindowFocus: false,
    refetchInterval: shown ? integrationsPollMs : false,
    refetchIntervalInBackground: false,
  });
  refetchRef.current = () => void integrations.refetch({ cancelRefetch: false });
  return (
    <div className="prefs-form" data-testid="connections-pane">
      <SectionBar title="Connections">
        <button type="button" className="btn secondary" onClick={() => open("/integrations")}>
          All integrations…
          <ExternalLink size={13} aria-hidden />
        </button>
      </SectionBar>
      {integrations.isPending ? <div className="muted">Loading…</div> : null}
      {integrations.isError ? <div className="muted">Couldn’t read connections</div> : null}
      {(integrations.data ?? []).map((integration, index) => (
        <IntegrationCard key={`${integration.key}-${index}`} integration={integration} />
      ))}
    </div>
  );
}
