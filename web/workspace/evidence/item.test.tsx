import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeAnswer, type FakeBridge } from "../../bridge/testing";
import type { EvidenceDetail } from "../../model/evidence";
import { toastStore } from "../../shell";
import { testAreaContext } from "../../shell/testing/areaContext";
import { setCaseFolder } from "../caseFolder";
import { EvidenceItem } from "./EvidenceItem";
import { EvidencePreview } from "./EvidencePreview";
import { evidenceDetail as detail } from "./testing";

let shell: FakeBridge | undefined;
beforeEach(() => toastStore.set([]));
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = undefined;
  localStorage.clear();
});

const digest = "ab".repeat(32);

function mount(node: ReactNode) {
  return render(<QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>{node}</QueryClientProvider>);
}

const fetched = (name: string) => ({ api_fetch_file: `/tmp/qj/${name}` });

describe("the item view", () => {
  it.each([
    ["tab", { thumbs: 4, details: true, newWindow: true }],
    ["window", { thumbs: 4, details: true, newWindow: false }],
    ["compact", { thumbs: 0, details: false, newWindow: true }],
  ] as const)("in mode %s", async (mode, expected) => {
    shell = installFakeBridge({ commands: { api_request: detail(), ...fetched("a.pdf") } });
    mount(<EvidenceItem ctx={testAreaContext({ matterId: "m1" })} id="e1" mode={mode} />);
    expect(await screen.findByText("1 of 4")).toBeInTheDocument();
    expect(screen.queryAllByRole("button", { name: /^Page \d$/ })).toHaveLength(expected.thumbs);
    expect(screen.queryByRole("complementary", { name: "Details" }) !== null).toBe(expected.details);
    expect(screen.queryByRole("button", { name: "Open in new window" }) !== null).toBe(expected.newWindow);
  });

  it("keeps page and zoom within their bounds and hands both to the PDF frame", async () => {
    shell = installFakeBridge({ commands: { api_request: detail(), ...fetched("a.pdf") } });
    mount(<EvidenceItem ctx={testAreaContext({ matterId: "m1" })} id="e1" mode="tab" />);
    await screen.findByText("1 of 4");
    expect(screen.getByRole("button", { name: "Previous page" })).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Page 3" }));
    for (let i = 0; i < 12; i++) fireEvent.click(screen.getByRole("button", { name: "Zoom in" }));
    expect(screen.getByText("200%")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Zoom in" })).toBeDisabled();
    for (let i = 0; i < 5; i++) fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    const frame = (await screen.findByTitle("Document")) as HTMLIFrameElement;
    expect(frame.getAttribute("src")).toBe(`asset://localhost/${encodeURIComponent("/tmp/qj/a.pdf")}#page=3&zoom=150`);
    // "Loading…" stands beneath the frame, which is never hidden: the engine's
    // viewer sends no load event. Another page is no new load.
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    fireEvent.load(frame);
    expect(screen.queryByText("Loading…")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Next page" }));
    expect(screen.getByRole("button", { name: "Next page" })).toBeDisabled();
    expect(screen.queryByText("Loading…")).toBeNull();
    for (let i = 0; i < 20; i++) fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    expect(screen.getByText("50%")).toBeInTheDocument();
    expect(shell.invocations("api_fetch_file")).toEqual([{ path: "/api/v1/matters/m1/evidence/e1/download?inline=1" }]);
  });

  it("shows neither page controls nor sketches for a one-page item", async () => {
    shell = installFakeBridge({ commands: { api_request: detail({ pageCount: 1 }), ...fetched("a.pdf") } });
    mount(<EvidenceItem ctx={testAreaContext({ matterId: "m1" })} id="e1" mode="tab" />);
    expect(await screen.findByText("100%")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Next page" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Page 1" })).toBeNull();
  });

  it.each([
    [404, "Not found"],
    [500, "Can’t open this item"],
  ])("reads a failure with status %i as %s", async (status, text) => {
    shell = installFakeBridge({ commands: { api_request: rejectWith({ status, code: "x", message: "x" }) } });
    mount(<EvidenceItem ctx={testAreaContext({ matterId: "m1" })} id="e1" mode="tab" />);
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});

describe("the preview of a file in the service", () => {
  it.each<[string, Partial<EvidenceDetail>, Record<string, FakeAnswer>, string, string | null]>([
    ["a role without downloads", { downloadable: false }, {}, "Your role can’t open the original", null],
    ["a kind without a preview", { mimeType: "application/zip" }, {}, "No preview", null],
    ["a failed fetch", {}, { api_fetch_file: rejectWith({ status: 500, code: "http", message: "no" }) }, "Can’t show this file", "/download?inline=1"],
    ["a PDF that arrived as something else", {}, fetched("x.bin"), "Can’t show this file", "/download?inline=1"],
    ["an office file's rendition", { mimeType: "application/msword", previewable: true }, fetched("r.pdf"), "frame", "/preview"],
    ["a picture", { mimeType: "image/svg+xml" }, fetched("p.bin"), "img", "/download?inline=1"],
  ])("%s", async (_, over, commands, shows, fetchedFrom) => {
    shell = installFakeBridge({ commands });
    const { container } = mount(<EvidencePreview d={detail(over)} matterId="m1" zoom={100} page={1} />);
    await vi.waitFor(() => {
      if (shows === "frame") expect(container.querySelector("iframe")).not.toBeNull();
      else if (shows === "img") expect(container.querySelector("img")).not.toBeNull();
      else expect(screen.getByText(shows)).toBeInTheDocument();
    });
    if (shows !== "frame") expect(container.querySelector("iframe")).toBeNull();
    expect(shell.invocations("api_fetch_file").map(({ path }) => String(path).replace("/api/v1/matters/m1/evidence/e1", ""))).toEqual(fetchedFrom ? [fetchedFrom] : []);
  });
});

describe("the preview of a firm-drive file", () => {
  const onDrive = (over: Partial<EvidenceDetail> = {}) => detail({ location: "FIRM_DRIVE", path: "Evidence/a.pdf", ...over });
  const drive = (found: string, extra: Record<string, FakeAnswer> = {}) =>
    installFakeBridge({
      commands: { drive_status: { online: true }, drive_allow: null, drive_fingerprint: found, drive_path: "/cases/m1/Evidence/a.pdf", api_request: {}, ...extra },
    });

  it("offers the folder and an upload request without a case folder", async () => {
    shell = installFakeBridge({ commands: { api_request: { notified: 3 } } });
    mount(<EvidencePreview d={onDrive()} matterId="m1" zoom={100} page={1} />);
    expect(await screen.findByText("On the firm drive")).toBeInTheDocument();
    expect(screen.getByText("Evidence/a.pdf")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Choose case folder…" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Request upload" }));
    expect(await screen.findByRole("button", { name: "Upload requested · 3 notified" })).toBeDisabled();
    expect(toastStore.get().map((t) => t.text)).toEqual(["3 notified"]);
  });

  it("keeps the button enabled when the request fails", async () => {
    shell = installFakeBridge({ commands: { api_request: rejectWith({ status: 403, code: "forbidden", message: "Not allowed." }) } });
    mount(<EvidencePreview d={onDrive()} matterId="m1" zoom={100} page={1} />);
    fireEvent.click(await screen.findByRole("button", { name: "Request upload" }));
    await screen.findByText("On the firm drive");
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.getByRole("button", { name: "Request upload" })).toBeEnabled();
    expect(toastStore.get().map((t) => [t.text, t.tone])).toEqual([["Not allowed.", "error"]]);
  });

  it("still shows a changed file, under the warning band", async () => {
    setCaseFolder("m1", "/cases/m1");
    shell = drive("cd".repeat(32));
    const { container } = mount(<EvidencePreview d={onDrive()} matterId="m1" zoom={100} page={2} />);
    expect(await screen.findByRole("alert")).toHaveTextContent(/^Fingerprint doesn’t match the original added on /);
    expect(container.querySelector("iframe")?.getAttribute("src")).toMatch(/#page=2&zoom=100$/);
  });

  it.each([
    ["an empty text", "", false, "No text in this file."],
    ["its text", "Line one\n  Line two", false, "Line one\n  Line two"],
    ["a text cut at the limit, said above the sheet", "The first part", true, "The first part"],
  ])("shows an office file's sheet with %s", async (_, text, truncated, shown) => {
    setCaseFolder("m1", "/cases/m1");
    shell = drive(digest.toUpperCase(), { drive_text: { text, truncated } });
    const { container } = mount(<EvidencePreview d={onDrive({ mimeType: "application/vnd.ms-excel", previewable: true, path: "a.xls" })} matterId="m1" zoom={80} page={1} />);
    await screen.findByText((_, element) => element?.classList.contains("paper") === true && element.textContent === shown);
    expect(screen.queryByRole("alert")).toBeNull();
    expect((container.querySelector(".paper") as HTMLElement).style.transform).toBe("scale(0.8)");
    const notice = screen.queryByRole("note");
    if (truncated) expect(notice).toHaveTextContent(/^Only the first 400,000 bytes of this file's text were read$/);
    else expect(notice).toBeNull();
    expect(shell.invocations("drive_text")).toEqual([{ root: "/cases/m1", relativePath: "a.xls", details: true }]);
  });

  it.each([
    ["an offline folder", { drive_status: { online: false } }, "Firm drive offline"],
    ["a missing file", { drive_fingerprint: rejectWith({ status: 0, code: "not_found", message: "gone" }) }, "Not in the case folder"],
    ["a failing check", { drive_status: rejectWith({ status: 0, code: "drive", message: "broken" }) }, "Can’t read the firm drive"],
  ])("ends %s in its notice", async (_, extra, title) => {
    setCaseFolder("m1", "/cases/m1");
    shell = drive(digest, extra);
    mount(<EvidencePreview d={onDrive()} matterId="m1" zoom={100} page={1} />);
    expect(await screen.findByText(title)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Request upload" })).toBeInTheDocument();
  });
});
