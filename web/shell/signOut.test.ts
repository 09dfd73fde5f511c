import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../bridge/testing";
import { signOutIncompleteTitle, signOutOfService } from "./signOut";

let shell: FakeBridge | undefined;
afterEach(() => shell?.uninstall());

describe("signing out of the service", () => {
  const ops = { "notification.is_permission_granted": true, "notification.notify": null };

  it("tells the user, outside the window, when the kept sign-in stayed", async () => {
    shell = installFakeBridge({
      commands: { auth_sign_out: rejectWith({ kind: "keychain", message: "The keyring is locked." }) },
      ops,
    });
    await expect(signOutOfService()).resolves.toBeUndefined();
    const [sent] = shell.operations("notification.notify");
    expect(sent.title).toBe(signOutIncompleteTitle);
    expect(sent.body).toContain("The keyring is locked.");
  });

  it("says nothing when the sign-out finished", async () => {
    shell = installFakeBridge({ commands: { auth_sign_out: null }, ops });
    await signOutOfService();
    expect(shell.invocations("auth_sign_out")).toHaveLength(1);
    expect(shell.operations("notification.notify")).toHaveLength(0);
  });
});
