// Signing out of the web service from a window. The shell forgets the session
// whatever happens; when it could not remove the sign-in kept on this computer
// it says so, and a desktop notification tells the user, since the window that
// asked is about to close or change.

import { authCommands, errorMessage, notify } from "../bridge";

export const signOutIncompleteTitle = "Sign-in still kept on this computer";

export async function signOutOfService(): Promise<void> {
  try {
    await authCommands.signOut();
  } catch (failure) {
    await notify(
      signOutIncompleteTitle,
      `You're signed out, but the sign-in kept on this computer couldn't be removed (${errorMessage(failure)}). It will be removed the next time Quorva Jyx starts.`,
    );
  }
}
