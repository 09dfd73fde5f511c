// The main window's root: the start check, the sign-in screen, the screen
// that demands an update, and the cases list. It lives as long as the program
// (the shell only hides it) and follows sign-outs made elsewhere: a change of
// the signed-in marker by another window, and the idle lock's event.

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef } from "react";
import {
  apiMeta,
  authCommands,
  backendMode,
  dragRegionAttribute,
  listen,
  runMenuCommand,
  serverOrigin,
  serverSetting,
  setBackendMode,
  setServerOrigin,
  storageKeys,
  useMenuCommand,
  watchSetting,
} from "../../bridge";
import { signOutOfService } from "../signOut";
import { Notices } from "../kit/Notices";
import { IdleLock } from "../idle/IdleLock";
import { autoCheckForUpdate, installUpdate } from "../updates/updates";
import { CasesList } from "./CasesList";
import { LaunchLayout } from "./LaunchLayout";
import { launcherMenuCommands } from "./launcherCommands";
import { initialLauncherState, launcherReducer, serverUnreached } from "./launcherModel";
import { SignInView } from "./SignInView";
import { updateRequired } from "./versions";

// Asks the saved server for its metadata: the failure that stops a sign-in
// there (an address the shell refuses, a server it cannot reach), or null.
async function serverProblem(): Promise<unknown> {
  try {
    await apiMeta();
    return null;
  } catch (failure) {
    return serverUnreached(failure) ? failure : null;
  }
}

export function Launcher() {
  const queryClient = useQueryClient();
  const [state, dispatch] = useReducer(launcherReducer, initialLauncherState);
  // Each check, sign-in and sign-out takes a new number; a check whose number
  // is no longer current drops its outcome, so a slow restore cannot undo a
  // sign-in or sign-out that happened meanwhile.
  const generation = useRef(0);
  // Leaving the cases list clears the cache once the list has gone: cleared
  // while it is still mounted, its queries would fill the cache again.
  const clearOnLeave = useRef(false);
  useLayoutEffect(() => {
    if (!clearOnLeave.current) return;
    clearOnLeave.current = false;
    queryClient.clear();
  }, [state, queryClient]);

  const runCheck = useCallback(async () => {
    const mine = ++generation.current;
    const current = () => generation.current === mine;
    dispatch({ type: "check" });
    if (backendMode() !== "live") {
      dispatch({ type: "not-signed-in" });
      // A server named for this run is checked at once, as a typed one is
      // before the browser opens, so a wrong one shows before anyone presses.
      if (serverSetting() === null) return;
      const problem = await serverProblem();
      if (problem !== null && current()) dispatch({ type: "server-refused", failure: problem, server: serverOrigin() });
      return;
    }
    const required = await updateRequired();
    if (!current()) return;
    if (required) {
      dispatch({ type: "update-required" });
      return;
    }
    try {
      const restored = await authCommands.restore();
      if (current()) dispatch({ type: "restored", signedIn: restored === true });
    } catch (failure) {
      if (current()) dispatch({ type: "restore-failed", failure });
    }
  }, []);

  useEffect(() => {
    // The server named for this run counts as typed: stored before the check.
    const setting = serverSetting();
    if (setting !== null) setServerOrigin(setting);
    void autoCheckForUpdate();
    void runCheck();
    const stopWatching = watchSetting(storageKeys.backend, () => {
      clearOnLeave.current = true;
      void runCheck();
    });
    const stopListening = listen("signed-out-idle", () => {
      generation.current += 1;
      setBackendMode(null);
      clearOnLeave.current = true;
      dispatch({ type: "idle-signed-out" });
    });
    return () => {
      stopWatching();
      stopListening();
    };
  }, [queryClient, runCheck]);

  const signIn = async () => {
    const mine = ++generation.current;
    dispatch({ type: "sign-in" });
    // The browser opens only for a server that answers; Cancel while it is
    // asked opens nothing.
    const problem = await serverProblem();
    if (generation.current !== mine) return;
    if (problem !== null) {
      dispatch({ type: "server-refused", failure: problem, server: serverOrigin() });
      return;
    }
    dispatch({ type: "server-reached" });
    try {
      await authCommands.signIn();
      setBackendMode("live");
      queryClient.clear();
      dispatch({ type: "signed-in" });
    } catch (failure) {
      dispatch({ type: "sign-in-failed", failure });
    }
  };

  const signOut = async () => {
    generation.current += 1;
    if (backendMode() === "live") await signOutOfService();
    setBackendMode(null);
    clearOnLeave.current = true;
    dispatch({ type: "signed-out" });
  };

  const cancel = () => {
    // A check still running is dropped; a browser already open goes on waiting.
    if (state.screen === "connecting") generation.current += 1;
    dispatch({ type: "cancel" });
  };

  useMenuCommand((id) => runMenuCommand(launcherMenuCommands, id, { signOut: () => void signOut() }));

  return (
    <div className="window" data-testid="launcher" data-state={state.screen}>
      <LauncherScreen state={state} onSignIn={() => void signIn()} onCancel={cancel} onSignOut={() => void signOut()} />
    </div>
  );
}

function LauncherScreen({
  state,
  onSignIn,
  onCancel,
  onSignOut,
}: {
  state: ReturnType<typeof launcherReducer>;
  onSignIn: () => void;
  onCancel: () => void;
  onSignOut: () => void;
}) {
  switch (state.screen) {
    case "checking":
      return <div className="drag" {...{ [dragRegionAttribute]: "" }} />;
    case "update":
      return (
        <>
          <LaunchLayout>
            <h1>Update required</h1>
            <div className="row">
              <button type="button" className="btn lg" onClick={() => void installUpdate()}>
                Restart to Update
              </button>
            </div>
          </LaunchLayout>
          <Notices />
        </>
      );
    case "signin":
    case "connecting":
    case "waiting":
      return (
        <SignInView
          waiting={state.screen === "signin" ? null : state.screen === "connecting" ? "server" : "browser"}
          error={state.error}
          onSignIn={onSignIn}
          onCancel={onCancel}
        />
      );
    case "cases":
      return (
        <>
          <CasesList onSignOut={onSignOut} />
          <Notices />
          <IdleLock />
        </>
      );
  }
}
