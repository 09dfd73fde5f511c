import { describe, expect, it } from "vitest";
import { systemName } from "../../bridge";
import { devicePlatformLabel, orderDevices, platformLabel, signatureChange, signatureLines, signOutOthersTitle } from "./accountModel";
import type { AccountReading, DeviceReading } from "./calls";

const account: AccountReading = {
  id: "u1",
  name: "Dana Okafor",
  email: "dana@wexley.example",
  barNumber: "54210",
  phone: null,
  firm: { id: "f1", name: "Wexley & Rook LLP", address: "12 Front Street\nWilmington, DE 19801", phone: "302-555-0100" },
};

describe("the signature details' change and its inverse", () => {
  it.each([
    ["nothing typed differently", { barNumber: "54210", phone: "" }, null],
    ["the same number padded with spaces", { barNumber: "  54210 ", phone: "  " }, null],
    ["spaces only in the bar number", { barNumber: "   ", phone: "" }, { change: { barNumber: null }, inverse: { barNumber: "54210" } }],
    ["the telephone alone", { barNumber: "54210", phone: " 302-555-0199 " }, { change: { phone: "302-555-0199" }, inverse: { phone: null } }],
    ["both", { barNumber: "9", phone: "1" }, { change: { barNumber: "9", phone: "1" }, inverse: { barNumber: "54210", phone: null } }],
  ])("%s", (_, fields, expected) => {
    expect(signatureChange(account, fields)).toEqual(expected);
  });
});

describe("the signature preview's lines", () => {
  it("shows the firm's name, address lines and telephone when the user has none", () => {
    expect(signatureLines(account, "54210", null)).toEqual([
      "/s/ Dana Okafor",
      "Dana Okafor, #54210",
      "Wexley & Rook LLP",
      "12 Front Street",
      "Wilmington, DE 19801",
      "Telephone: 302-555-0100",
      "dana@wexley.example",
    ]);
  });

  it("without a firm has no firm lines, and a telephone line only for the user's own", () => {
    const alone = { ...account, firm: null };
    expect(signatureLines(alone, null, null)).toEqual(["/s/ Dana Okafor", "Dana Okafor", "dana@wexley.example"]);
    expect(signatureLines(alone, null, "555-0101")).toContain("Telephone: 555-0101");
  });
});

describe("the device list", () => {
  const device = (id: string, lastUsedAt: string, current = false): DeviceReading => ({
    id,
    deviceName: id,
    platform: "windows",
    createdAt: "2026-01-01T00:00:00Z",
    lastUsedAt,
    ip: null,
    current,
  });

  it("puts the current device first, then the latest used", () => {
    const order = orderDevices([device("old", "2026-02-01T00:00:00Z"), device("here", "2026-01-01T00:00:00Z", true), device("new", "2026-03-01T00:00:00Z")]);
    expect(order.map((row) => row.id)).toEqual(["here", "new", "old"]);
  });

  it.each([
    ["mac", "Mac"],
    ["windows", "Windows"],
    ["ios", "Desktop"],
    ["beos", "Desktop"],
  ])("labels the platform %s as %s", (platform, label) => {
    expect(platformLabel(platform)).toBe(label);
  });

  it("names this computer by the system it runs, whatever word the service filed it under", () => {
    expect(devicePlatformLabel({ platform: "windows", current: true }, systemName("Linux x86_64"))).toBe("Linux");
    expect(devicePlatformLabel({ platform: "windows", current: false }, "Linux")).toBe("Windows");
    expect(["MacIntel", "Win32", "X11; Linux", "FreeBSD"].map((text) => systemName(text))).toEqual(["Mac", "Windows", "Linux", "Desktop"]);
  });

  it("names one other device in the singular", () => {
    expect([signOutOthersTitle(1), signOutOthersTitle(3)]).toEqual(["Sign out 1 other device?", "Sign out 3 other devices?"]);
  });
});
