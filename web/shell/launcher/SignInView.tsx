// The sign-in screen: one button that signs in through the system browser,
// the waiting line (naming the server) while the server is asked and the
// browser is open, the last failure, and the server field when the user signs
// in anywhere but the default service.

import { useState } from "react";
import { defaultServer, serverOrigin, setServerOrigin } from "../../bridge";
import { LaunchLayout } from "./LaunchLayout";

export interface SignInViewProps {
  /** What a sign-in under way waits for: the server's answer, then the browser. */
  waiting: "server" | "browser" | null;
  error: string | null;
  onSignIn: () => void;
  onCancel: () => void;
}

export function SignInView({ waiting, error, onSignIn, onCancel }: SignInViewProps) {
  const [server, setServer] = useState(serverOrigin);
  // Decided once, so the field does not vanish while someone edits it back to the default.
  const [serverShown, setServerShown] = useState(() => serverOrigin() !== defaultServer);

  const signIn = () => {
    if (serverShown) setServerOrigin(server);
    onSignIn();
  };

  return (
    <LaunchLayout>
      <h1>Sign in</h1>
      {waiting ? (
        <div className="chrome-waiting row" data-testid="signin-waiting">
          <span className="spin" aria-hidden />
          {waiting === "server" ? (
            <span role="status">Contacting {serverOrigin()}…</span>
          ) : (
            <span role="status" className="chrome-waiting-text">
              <span>Finish signing in in your browser.</span>
              <small>Signing in to {serverOrigin()}</small>
            </span>
          )}
          <button type="button" className="btn secondary" onClick={onCancel}>
            Cancel
          </button>
        </div>
      ) : (
        <div className="row">
          {/* Focused, so Enter signs in from the keyboard alone. */}
          <button type="button" className="btn lg" onClick={signIn} data-testid="signin-button" autoFocus>
            Sign in with your browser
          </button>
        </div>
      )}
      {error ? (
        <p className="err" role="alert" data-testid="signin-error">
          {error}
        </p>
      ) : null}
      {serverShown ? (
        <label className="form-field chrome-server">
          <span className="form-label">Server</span>
          <input
            className="input"
            style={{ width: 320 }}
            value={server}
            spellCheck={false}
            autoComplete="off"
            disabled={waiting !== null}
            onChange={(event) => setServer(event.target.value)}
            onBlur={() => setServerOrigin(server)}
            onKeyDown={(event) => {
              if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
              event.preventDefault();
              signIn();
            }}
          />
        </label>
      ) : (
        // Without it a firm running its own service could never be reached.
        <button type="button" className="chrome-link server" onClick={() => setServerShown(true)} disabled={waiting !== null}>
          Use a different server
        </button>
      )}
    </LaunchLayout>
  );
}
