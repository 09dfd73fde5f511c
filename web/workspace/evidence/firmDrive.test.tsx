import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeAnswer, type FakeBridge } from "../../bridge/testing";
import { FirmDriveStatusButton } from "./firmDrive";

let shell: FakeBridge | undefined;
afterEach(() => {
  cleanup();
  shell?.uninstall();
  localStorage.clear();
});

const settings = { allowFirmDrive: true, defaultFileLocation: "ASK", composerDraftLocation: "ASK", aiOnLocalFiles: false, fingerprintCheck: "OPEN", shareLabel: null };

function showButton(driveStatus: FakeAnswer) {
  localStorage.setItem("tb.drive.m1", "/srv/cases/harrow");
  shell = installFakeBridge({ commands: { api_request: settings, drive_status: driveStatus } });
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <FirmDriveStatusButton matterId="m1" />
    </QueryClientProvider>,
  );
}

describe("the firm-drive button", () => {
  it.each([
    ["a folder it can read", { online: true, writable: true, files: 3, bytes: 10 }, "Firm drive online", "/srv/cases/harrow"],
    ["a folder gone offline", { online: false, writable: false, files: 0, bytes: 0 }, "Firm drive offline", "/srv/cases/harrow"],
    [
      "a status that can't be read",
      rejectWith({ status: 0, code: "io", message: "The case folder can’t be read: permission denied." }),
      "Firm drive can’t be checked",
      "/srv/cases/harrow · The case folder can’t be read: permission denied.",
    ],
  ])("says so for %s", async (_, answer, label, tip) => {
    showButton(answer);
    const button = await screen.findByRole("button", { name: label });
    expect(button.getAttribute("title")).toBe(tip);
  });
});
