// Reports, the case export and the audit log in the real program against the
// stand-in: File › Reports… opens the privilege log in its own window, its
// Word file is saved through the scripted dialog with the service's bytes;
// Print writes the on-screen pages to a PDF on letter paper turned as on screen;
// File › Export Case… writes the three parts into a folder, and with part 2
// cut keeps part 1, writes no part 2 and keeps the sheet; with part 2 held back
// the sheet reads "Part 2 of 3…" and Cancel removes part 1 again; Window › Audit Log
// with the "fact" actions, saved as CSV. Screenshots go to $QJ_SHOTS
// (default a temp folder), light and dark.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonNamed, elementOf, newWindowHandle, screenshotBothThemes, signInAndOpenCase } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-reports");

describe("reports, export and audit log", () => {
  let started;
  let service;
  let driver;
  let folder;
  let scriptDialogs;
  let matterId;
  let caseHandle;
  let pdf;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("reports", undefined, { env: (scratch) => ({ QJ_TEST_PRINT_TO_PDF: join(scratch, "printed.pdf") }) });
    ({ service, driver, scratch: folder, scriptDialogs } = started);
    pdf = join(folder, "printed.pdf");
  });
  after(async () => {
    await started?.stop();
  });

  const control = async (method, path, body) =>
    (await fetch(`${service.url}/__control/${path}`, { method, headers: { "content-type": "application/json" }, body: body && JSON.stringify(body) })).json();
  const api = async (method, path) => {
    const reply = await driver.invoke("api_request", { method, path });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    return reply.value;
  };
  // The bytes the service serves at a path, fetched by the program itself.
  const served = async (path) => {
    const reply = await driver.invoke("api_fetch_file", { path });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    return readFileSync(reply.value);
  };
  const element = (script, args) => elementOf(driver, script, args);
  const button = (name, scope) => buttonNamed(driver, name, scope);
  const toast = (text) =>
    driver.waitFor(() => driver.execute(`return [...document.querySelectorAll("[role=status], [role=alert], .toast")].map((t) => t.textContent).find((t) => t.includes(arguments[0])) ?? null`, [text]), {
      what: `the toast "${text}"`,
      timeout: 30000,
    });
  const menu = (id) => driver.execute(`window.__QJ__.emit("menu", arguments[0])`, [id]);
  const newWindow = async (before) => {
    const handle = await newWindowHandle(driver, before);
    await driver.switchTo(handle);
    return handle;
  };
  const pick = (answer) => scriptDialogs(answer);

  const screenshots = (name) => screenshotBothThemes(driver, shots, name);

  // Print in the report's toolbar, answered with the PDF's page count and size in points.
  const printed = async () => {
    rmSync(pdf, { force: true });
    await driver.click(await button("Print", ".reports-toolbar"));
    await driver.waitFor(() => existsSync(pdf), { what: "the printed PDF", timeout: 60000 });
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    const size = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
    return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)[1]), size: [Math.round(Number(size[1])), Math.round(Number(size[2]))] };
  };

  it("signs in and opens the demo case", async () => {
    caseHandle = await signInAndOpenCase(driver, service.url);
    await driver.switchTo(caseHandle);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(".ov-strip")`), { what: "the overview" });
  });

  it("opens the privilege log from the reports sheet in its own window and saves its Word file", async () => {
    await menu("file.reports");
    const offered = await driver.waitFor(() => driver.execute(`const o = [...document.querySelectorAll("[role=listbox][aria-label=Reports] [role=option]")]; return o.length ? o.map((e) => e.textContent) : null`), {
      what: "the reports sheet",
    });
    assert.equal(offered.length, 16);
    await driver.execute(`[...document.querySelectorAll("[role=option]")].find((o) => o.textContent === "Privilege log").click()`);
    await screenshots("reports-sheet");
    const before = await driver.windowHandles();
    await driver.click(await button("Open", "[role=dialog]"));
    await newWindow(before);
    const pages = await driver.waitFor(() => driver.execute(`const s = document.querySelector("[data-testid=report-pages]"); return s && Number(s.dataset.pages) > 0 ? { pages: Number(s.dataset.pages), wide: !!document.querySelector(".reports-desk[data-wide]"), width: s.querySelector(".reports-page").offsetWidth } : null`), {
      what: "the report's pages",
    });
    assert.deepEqual([pages.wide, pages.width], [false, 816], "a six-column report is a portrait letter page");
    assert.match(await driver.execute(`return document.querySelector("[data-testid=titlebar]")?.textContent ?? ""`), /^Privilege log — /);
    await screenshots("report-portrait");
    assert.deepEqual(await printed(), { pages: pages.pages, size: [612, 792] }, "printed on portrait letter pages, one per page on screen");

    const dest = join(folder, "privilege-log.docx");
    pick(dest);
    await driver.click(await button("Word", ".reports-toolbar"));
    await toast("Saved privilege-log.docx");
    assert.deepEqual(readFileSync(dest), await served(`/api/v1/matters/${matterId}/reports/privilege-log?format=docx`));
    await driver.closeWindow();
    await driver.switchTo(caseHandle);
  });

  // Opens a report from the sheet by double click, answered once its pages are laid out.
  const openReport = async (title) => {
    const before = await driver.windowHandles();
    await menu("file.reports");
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=option]")`), { what: "the reports sheet" });
    await driver.execute(`[...document.querySelectorAll("[role=option]")].find((o) => o.textContent === arguments[0]).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))`, [title]);
    await newWindow(before);
    return driver.waitFor(
      () => driver.execute(`const s = document.querySelector("[data-testid=report-pages]"); const p = s?.querySelector(".reports-page");
        return p && Number(s.dataset.pages) > 0 ? { pages: Number(s.dataset.pages), size: [p.offsetWidth, p.offsetHeight] } : null`),
      { what: `the pages of ${title}` },
    );
  };

  it("lays a report of eight columns out on landscape pages and prints it so", async () => {
    const { pages, size } = await openReport("Transaction report");
    assert.deepEqual(size, [1056, 816]);
    await screenshots("report-landscape");
    assert.deepEqual(await printed(), { pages, size: [792, 612] }, "printed on landscape letter pages, one per page on screen");
    await driver.closeWindow();
    await driver.switchTo(caseHandle);
  });

  it("prints a report of many pages page for page", async () => {
    await control("POST", "report-rows", { rows: 80 });
    const { pages } = await openReport("Master chronology");
    assert.ok(pages > 2, `${pages} pages`);
    assert.deepEqual(await printed(), { pages, size: [612, 792] });
    await control("POST", "report-rows", { rows: 0 });
    await driver.closeWindow();
    await driver.switchTo(caseHandle);
  });

  const exportInto = async (target) => {
    mkdirSync(target, { recursive: true });
    await menu("file.export_case");
    await driver.waitFor(() => driver.execute(`return document.querySelector("[role=dialog]")?.textContent.includes("Originals") ?? false`), { what: "the sized export" });
    pick(target);
    await driver.click(await button("Choose Folder…", "[role=dialog]"));
    await driver.waitFor(() => driver.execute(`return document.querySelector("[role=dialog] input[aria-label='Export folder']")?.value === arguments[0]`, [target]), { what: "the folder" });
    await driver.click(await button("Export", "[role=dialog]"));
  };
  const partName = (n) => `Harrow v. Calder Brightline - part ${n} of 3.zip`;

  it("exports every part into the chosen folder with the service's bytes", async () => {
    const target = join(folder, "export");
    await exportInto(target);
    await toast("Exported 3 parts");
    assert.deepEqual(readdirSync(target).sort(), [1, 2, 3].map(partName));
    for (const n of [1, 2, 3]) assert.deepEqual(readFileSync(join(target, partName(n))), await served(`/api/v1/matters/${matterId}/export/parts/${n}`), `part ${n}`);
  });

  it("stops at a part cut short, keeping the parts before it and the sheet", async () => {
    const target = join(folder, "cut");
    await control("POST", "faults", { path: "/api/v1/matters/*/export/parts/2", cutAfterBytes: 2000 });
    await exportInto(target);
    await driver.waitFor(() => driver.execute(`return document.querySelector(".notices .notice.error")?.textContent ?? null`), { what: "the error toast", timeout: 30000 });
    await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll("[role=dialog] button")].some((b) => b.textContent.trim() === "Export" && !b.disabled)`), {
      what: "the sheet ready again",
    });
    await control("DELETE", "faults");
    assert.deepEqual(readdirSync(target), [partName(1)], "no part 2, no half-written file");
    await screenshots("export-sheet");
    await driver.click(await button("Cancel", "[role=dialog]"));
  });

  it("shows the part on its way, and Cancel stops the export and leaves the folder as it was", async () => {
    const target = join(folder, "cancelled");
    await control("POST", "faults", { path: "/api/v1/matters/*/export/parts/2", hang: true });
    await exportInto(target);
    await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll("[role=dialog] button")].some((b) => b.textContent.trim() === "Part 2 of 3…")`), {
      what: "the second part on its way",
      timeout: 30000,
    });
    assert.ok(readdirSync(target).includes(partName(1)), "part 1 is saved before part 2 starts");
    await screenshots("export-progress");
    await driver.click(await button("Cancel", "[role=dialog]"));
    await toast("Export cancelled");
    await driver.waitFor(() => readdirSync(target).length === 0, { what: "the folder as it was", timeout: 30000 });
    await control("DELETE", "faults");
    // The next export into the same folder starts cleanly once the stopped one has ended.
    await exportInto(target);
    const whole = JSON.stringify([1, 2, 3].map(partName));
    await driver.waitFor(() => JSON.stringify(readdirSync(target).sort()) === whole, { what: "the three parts", timeout: 30000 });
  });

  it("shows the audit log filtered to fact actions and saves it as CSV", async () => {
    const before = await driver.windowHandles();
    await menu("window.audit");
    await newWindow(before);
    const rowCount = () => driver.execute(`return document.querySelectorAll("[role=grid][aria-label='Audit log'] [role=row]:not([aria-rowindex='1'])").length`);
    await driver.waitFor(async () => (await rowCount()) > 0, { what: "the audit rows" });
    await driver.execute(`const select = document.querySelector("select[aria-label=Action]");
      select.value = "fact"; select.dispatchEvent(new Event("change", { bubbles: true }));`);
    const expected = (await api("GET", `/api/v1/matters/${matterId}/audit?limit=200&action=fact`)).items;
    await driver.waitFor(async () => (await rowCount()) === expected.length, { what: "the fact rows" });
    await driver.click(await element(`return document.querySelector("[role=grid] [role=row][aria-rowindex='2']")`));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(".reports-change, .inspector .section")`), { what: "the inspector" });
    await screenshots("audit-log");

    const dest = join(folder, `${matterId}-audit-log.csv`);
    pick(dest);
    await driver.click(await button("Export CSV"));
    await toast(`Saved ${matterId}-audit-log.csv`);
    await driver.waitFor(() => existsSync(dest), { what: "the CSV" });
    assert.equal(readFileSync(dest, "utf8"), auditCsv(expected));
  });
});

// The CSV the audit log's export writes, built here from the service's rows.
function auditCsv(events) {
  const cell = (value) => {
    if (value === null || value === undefined) return "";
    let text = String(value);
    if (typeof value === "string" && /^[=+\-@\t\r]/.test(text) && !/^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/.test(text)) text = `'${text}`;
    return /["\n\r,]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
  };
  const channels = { web: "Web", desktop: "Desktop", mobile: "Phone", office: "Word/Excel add-in", system: "Quorva Jyx" };
  const value = (v) => (v === null || v === undefined ? "" : JSON.stringify(typeof v === "object" && !Array.isArray(v) ? v : { value: v }));
  const rows = [
    ["When (UTC)", "Who", "Action", "Record type", "Record", "Channel", "IP", "Before", "After"],
    ...events.map((e) => [e.at, e.actorLabel.replace(/\s*<[^<>]*>\s*$/, "") || e.actorLabel, e.action, e.entityType, e.entityLabel ?? e.entityId ?? "", channels[e.channel] ?? "Quorva Jyx", e.ip ?? "", value(e.previousValue), value(e.newValue)]),
  ];
  return rows.map((row) => row.map(cell).join(",") + "\r\n").join("");
}
