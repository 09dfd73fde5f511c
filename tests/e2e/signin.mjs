// Browser sign-in for end-to-end tests, as a person would do it but without a
// browser: the system opener is pointed (through mimeapps.list in a private
// XDG folder) at a script that follows the authorize page's redirect back to
// the program's loopback callback. The Secret Service is gnome-keyring in the
// test's own D-Bus session, unlocked with a throwaway password.
import { execFileSync, spawnSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

let keyringStarted = false;

export function startKeyring() {
  if (keyringStarted) return;
  if (!process.env.DBUS_SESSION_BUS_ADDRESS) throw new Error("run the end-to-end tests inside dbus-run-session");
  const started = spawnSync("gnome-keyring-daemon", ["--replace", "--unlock", "--components=secrets"], {
    input: "qj-e2e-keyring",
    encoding: "utf8",
  });
  if (started.status !== 0) throw new Error(`gnome-keyring-daemon: ${started.stderr}`);
  // The daemon registers on the bus after --unlock returns; a request before
  // that would start a second, locked one.
  for (let attempt = 0; attempt < 100; attempt++) {
    const owner = spawnSync("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.DBus",
      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"], { encoding: "utf8" });
    if (/boolean true/.test(owner.stdout)) break;
    spawnSync("sleep", ["0.05"]);
  }
  keyringStarted = true;
}

// A private home for one program run: XDG folders with the opener set up.
export function makeProfile() {
  const root = mkdtempSync(join(tmpdir(), "qj-e2e-profile-"));
  const config = join(root, "config");
  const data = join(root, "data");
  mkdirSync(config, { recursive: true });
  mkdirSync(join(data, "applications"), { recursive: true });
  const follower = join(root, "follow-authorize");
  writeFileSync(
    follower,
    `#!/bin/sh\n# Follows the sign-in page's redirect to the program's callback.\n` +
      `curl -s -L --max-redirs 5 -o /dev/null "$1" &\n`,
  );
  chmodSync(follower, 0o755);
  writeFileSync(
    join(data, "applications", "qj-test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${follower} %u\n` +
      `MimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(config, "mimeapps.list"),
    `[Default Applications]\nx-scheme-handler/http=qj-test-browser.desktop\nx-scheme-handler/https=qj-test-browser.desktop\n`,
  );
  return {
    env: { XDG_CONFIG_HOME: config, XDG_DATA_HOME: data, XDG_CACHE_HOME: join(root, "cache") },
    // The web processes may still be writing their caches as they exit.
    async remove() {
      for (let attempt = 0; attempt < 50; attempt++) {
        try {
          rmSync(root, { recursive: true, force: true });
          return;
        } catch {
          await new Promise((resolve) => setTimeout(resolve, 200));
        }
      }
    },
  };
}

// The stored refresh tokens of the program, read from the keyring; with an
// origin, only those for that server: the keyring on disk is shared by every
// walk on the machine, so a walk counting while another signs in counts its own.
export function storedSecretCount(origin) {
  try {
    const account = origin === undefined ? [] : ["account", origin];
    const out = execFileSync("secret-tool", ["search", "--all", "service", "com.quorvajyx.desktop", ...account], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "pipe"],
    });
    return (out.match(/^\[/gm) ?? []).length;
  } catch {
    return 0;
  }
}
