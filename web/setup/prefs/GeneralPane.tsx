// The General pane: what belongs to this computer (appearance, startup,
// notifications) and what the program is and where it signs in.

import { useEffect, useState } from "react";
import {
  aiNotificationsOn,
  appVersion,
  getOpenAtLaunch,
  serverOrigin,
  setAiNotifications,
  setOpenAtLaunch,
  setUploadNotifications,
  uploadNotificationsOn,
  type OpenAtLaunch,
} from "../../bridge";
import { announceUpdate, checkForUpdate, showToast, updateFailureText, useStore, type Theme } from "../../shell";
import { PrefRow, Radios, SwitchButton } from "./controls";
import { chooseTheme, rereadTheme, shownTheme } from "./theme";

/** What the Version row shows until the shell tells the program's own version. */
export const appVersionFallback = "0.1.33";
export const upToDateText = "Quorva Jyx is up to date";
export const checkFailedText = "Couldn’t check for updates.";

const notificationHint = "A system notification when Quorva Jyx isn't the window in front.";

const themeChoices: readonly { value: Theme; label: string }[] = [
  { value: "system", label: "System" },
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
];

const launchChoices: readonly { value: OpenAtLaunch; label: string }[] = [
  { value: "cases", label: "Show the Cases window" },
  { value: "last", label: "Reopen the last cases" },
];

function useAppVersion(): string {
  const [version, setVersion] = useState(appVersionFallback);
  useEffect(() => {
    let live = true;
    appVersion()
      .then((answer) => {
        if (live && typeof answer === "string" && answer.trim() !== "") setVersion(answer);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);
  return version;
}

function CheckForUpdatesButton() {
  const [checking, setChecking] = useState(false);
  const check = async () => {
    setChecking(true);
    try {
      const found = await checkForUpdate();
      if (found) announceUpdate(found.version);
      else showToast(upToDateText);
    } catch (failure) {
      showToast(updateFailureText(failure, checkFailedText), { tone: "error" });
    } finally {
      setChecking(false);
    }
  };
  return (
    <button type="button" className="btn secondary" disabled={checking} onClick={() => void check()}>
      Check for Updates
    </button>
  );
}

/** A notification kind's switch, read when shown and stored at once on a change. */
function StoredSwitch({ label, read, write }: { label: string; read: () => boolean; write: (on: boolean) => void }) {
  const [on, setOn] = useState(read);
  return (
    <PrefRow label={label} hint={notificationHint}>
      <SwitchButton
        label={label}
        on={on}
        onChange={(next) => {
          write(next);
          setOn(next);
        }}
      />
    </PrefRow>
  );
}

/** Takes no case: `focusMatter` is ignored here. */
export function GeneralPane() {
  const theme = useStore(shownTheme);
  const [openAtLaunch, setLaunch] = useState(getOpenAtLaunch);
  const version = useAppVersion();

  // A theme chosen in another window (its menu or its own preferences) moves the radio here too.
  useEffect(() => {
    rereadTheme();
    window.addEventListener("storage", rereadTheme);
    return () => window.removeEventListener("storage", rereadTheme);
  }, []);

  return (
    <div className="prefs-form" data-testid="general-pane">
      <div className="prefs-section">Appearance</div>
      <PrefRow label="Appearance">
        <Radios name="Appearance" choices={themeChoices} value={theme} onChange={chooseTheme} />
      </PrefRow>

      <div className="prefs-section">Startup</div>
      <PrefRow label="When Quorva Jyx opens" hint="Kept on this computer only.">
        <Radios
          name="When Quorva Jyx opens"
          choices={launchChoices}
          value={openAtLaunch}
          onChange={(choice) => {
            setOpenAtLaunch(choice);
            setLaunch(choice);
          }}
        />
      </PrefRow>

      <div className="prefs-section">Notifications</div>
      <StoredSwitch label="Uploads finished" read={uploadNotificationsOn} write={setUploadNotifications} />
      <StoredSwitch label="AI runs finished" read={aiNotificationsOn} write={setAiNotifications} />

      <div className="prefs-section">About</div>
      <PrefRow label="Server" hint="To use a different server, sign out (File › Sign Out) and sign in again.">
        <span className="mono" data-testid="server-origin">
          {serverOrigin()}
        </span>
      </PrefRow>
      <PrefRow label="Version">
        <span className="mono" data-testid="app-version">
          {version}
        </span>
      </PrefRow>
      <PrefRow label="Updates">
        <CheckForUpdatesButton />
      </PrefRow>
    </div>
  );
}
