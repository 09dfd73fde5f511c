// The Devices pane: every device signed in to the user's account, this one
// first, with signing out one or all of the others. Signing out can't be
// undone from the desktop.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Laptop, Monitor } from "lucide-react";
import { useState } from "react";
import { isMac, systemName } from "../../bridge";
import { formatDateTime } from "../../shell";
import { ConfirmSheet, useWriteRunning } from "../../shell/kit";
import { devicePlatformLabel, orderDevices, signOutOthersTitle } from "./accountModel";
import { devicesKey, devicesQuery, firmWrites, type DeviceReading } from "./calls";
import { PaneFailure } from "./PaneState";
import { performOnceAtATime } from "./finalChange";

type SignOut = { kind: "one"; device: DeviceReading } | { kind: "others"; count: number };

/** One sign-out at a time: its buttons are disabled until the service has answered. */
const signOutKey = "devices";

function DeviceCard({ device, signingOut, onSignOut }: { device: DeviceReading; signingOut: boolean; onSignOut: () => void }) {
  const Icon = device.platform === "windows" ? Monitor : Laptop;
  return (
    <div className="prefs-case" data-testid="device" data-device-id={device.id} data-icon={device.platform === "windows" ? "monitor" : "laptop"}>
      <Icon size={20} className="muted" aria-hidden />
      <div className="prefs-device">
        <div className="prefs-device-name">
          <b>{device.deviceName}</b>
          {device.current ? <span className="pill brand">{isMac ? "This Mac" : "This computer"}</span> : null}
        </div>
        <div className="muted">
          {devicePlatformLabel(device, systemName())}
          {device.ip ? (
            <>
              {" · "}
              <span className="mono">{device.ip}</span>
            </>
          ) : null}
        </div>
      </div>
      <div className="prefs-device-dates muted">
        <div>Last used {formatDateTime(device.lastUsedAt)}</div>
        <div>Signed in {formatDateTime(device.createdAt)}</div>
      </div>
      {device.current ? null : (
        <button type="button" className="btn secondary" disabled={signingOut} onClick={onSignOut}>
          Sign Out
        </button>
      )}
    </div>
  );
}

export function DevicesPane() {
  const client = useQueryClient();
  const devices = useQuery(devicesQuery);
  const [asking, setAsking] = useState<SignOut | null>(null);
  const signingOut = useWriteRunning(signOutKey);
  if (devices.isPending) return null;
  if (devices.isError) return <PaneFailure title="Couldn’t load your devices" />;

  const rows = orderDevices(devices.data);
  const others = rows.filter((device) => !device.current).length;
  const reread = () => client.invalidateQueries({ queryKey: devicesKey });
  const confirm = (request: SignOut) => {
    setAsking(null);
    if (request.kind === "one") void performOnceAtATime(signOutKey, `Signed out ${request.device.deviceName}`, () => firmWrites.signOutDevice(request.device.id), reread);
    else void performOnceAtATime(signOutKey, "Signed out other devices", () => firmWrites.signOutOtherDevices(), reread);
  };

  return (
    <div className="prefs-form" data-testid="devices-pane">
      <div className="prefs-section prefs-section-bar">
        <span>
          Signed-in devices <span className="muted prefs-count">{rows.length}</span>
        </span>
        {others > 0 ? (
          <button type="button" className="btn danger" disabled={signingOut} onClick={() => setAsking({ kind: "others", count: others })}>
            Sign Out All Other Devices
          </button>
        ) : null}
      </div>
      {rows.map((device) => (
        <DeviceCard key={device.id} device={device} signingOut={signingOut} onSignOut={() => setAsking({ kind: "one", device })} />
      ))}
      {asking ? (
        <ConfirmSheet
          title={asking.kind === "one" ? `Sign out ${asking.device.deviceName}?` : signOutOthersTitle(asking.count)}
          confirmLabel="Sign Out"
          onCancel={() => setAsking(null)}
          onConfirm={() => confirm(asking)}
        />
      ) : null}
    </div>
  );
}
