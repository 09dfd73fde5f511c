// The sign-in screen: one button that signs in through the system browser,
// the waiting line while the browser is open, the last failure, and the
// server field when the user signs in anywhere but the default service.

import { useState } from "react";
import { defaultServer, serverOrigin, setServerOrigin } from "../../bridge";
import { LaunchLayout } from "./LaunchLayout";

export interface SignInViewProps {
  waiting: boolean;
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
          <span role="status">Finish signing in in your browser.</span>
          <button type="button" className="btn secondary" onClick={onCancel}>
            Cancel
          </button>
        </div>
      ) : (
        <div className="row">
          <button type="button" className="btn lg" onClick={signIn} data-testid="signin-button">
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
            disabled={waiting}
            onChange={(event) => setServer(event.target.value)}
            onBlur={() => setServerOrigin(server)}
          />
        </label>
      ) : (
        // Without it a firm running its own service could never be reached.
        <button type="button" className="chrome-link server" onClick={() => setServerShown(true)} disabled={waiting}>
          Use a different server
        </button>
      )}
    </LaunchLayout>
  );
}
