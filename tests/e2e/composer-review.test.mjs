// The composer's main path in the real program against the stand-in, in one
// program start: the demo motion opened from the case's document list in its
// own window; typing and a new exhibit cited from the evidence picker, saved
// and there again after reopening; a paragraph style, bold, find and replace
// from the toolbar; a comment with a reply, resolved and reopened by Undo from
// the Edit menu; the Ready-to-file checklist following the paper; a rewrite
// from Ask AI that failed a check, suggested with a reason and accepted, the
// override in the stand-in's log; a firm-drive paper's Word file made on this
// computer through a scripted save dialog and read back by LibreOffice.
// Screenshots of the window with each side panel in both themes go to
// $QJ_SHOTS (default a temp folder, printed).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { caseWalk, composerPage, elementOf, gridRow, officeReading, openArea, openByDoubleClick, screenshotBothThemes, shownPanel, signInAndOpenCase, undoFromEditMenu } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-composer-review");
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
const sha256 = (text) => createHash("sha256").update(text).digest("hex");
const motion = { id: "doc_hfs_01", title: "Motion for partial summary judgment on Count II" };
const declaration = { id: "doc_hfs_02", title: "Declaration of Tom Keefe" };
// The motion's blocks, as the demo numbers them.
const block = (n) => "bd100" + String(n).padStart(10, "0");
const conclusion = block(14);
const invoice = { id: "ev_hfs_0005", code: "HFS-0005" };
const certificate = { id: "ev_hfs_0027", code: "HFS-0027" };
const hasSoffice = (() => {
  try {
    execFileSync("soffice", ["--version"], { stdio: "ignore", timeout: 60_000 });
    return true;
  } catch {
    return false;
  }
})();

describe("composer review walk", () => {
  let started;
  let service;
  let driver;
  let scratch;
  let caseFolder;
  let caseWindow;
  let paperWindow;
  let matterId;
  let walk;
  // The ids of the citations the walk placed: from the picker, the Evidence panel and the Authority panel.
  const placed = {};

  before(async () => {
    mkdirSync(shots, { recursive: true });
    console.log(`screenshots of the editor window's panels: ${shots}`);
    started = await startWalk("composer-review");
    ({ driver, service, scratch } = started);
    caseFolder = join(scratch, "Harrow case");
    mkdirSync(join(caseFolder, "Composer"), { recursive: true });
  });
  after(() => started?.stop());

  const composer = (suffix = "") => `/api/v1/matters/${encodeURIComponent(matterId)}/composer${suffix}`;
  const { api, notices, waitForNotice, waitForStatus, editable, paperText, paperXWindow, waitForEditor, closePaper } = composerPage(() => driver);
  const logged = async (method, pathname) => (await service.log()).entries.filter((entry) => entry.method === method && entry.pathname === pathname);
  const blockText = (blockId) => driver.execute(`return document.querySelector(\`.composer-doc [data-block-id="\${arguments[0]}"]\`)?.textContent ?? null`, [blockId]);
  // The paper's JSON as its editor holds it.
  const paperJson = () => driver.execute(`return document.querySelector(".composer-doc").editor.getJSON()`);
  const button = (name, scope = "body") =>
    driver.waitFor(
      () =>
        elementOf(
          driver,
          `return [...(document.querySelector(arguments[1])?.querySelectorAll("button, [role=menuitem], [role=tab]") ?? [])]
             .find((b) => !b.disabled && (b.getAttribute("aria-label") ?? b.textContent.trim()) === arguments[0]) ?? null`,
          [name, scope],
        ),
      { what: `the button "${name}" in ${scope}` },
    );
  // A press on a button a redraw may replace between finding and pressing it.
  const press = async (name, scope) => {
    for (let attempt = 0; ; attempt++) {
      try {
        const found = await button(name, scope);
        await driver.execute(`arguments[0].scrollIntoView({ block: "center" })`, [{ [elementKey]: found }]);
        return await driver.click(found);
      } catch (error) {
        if (attempt === 2 || !String(error.message).includes("stale element")) throw error;
      }
    }
  };
  const field = (selector, what) => driver.waitFor(() => elementOf(driver, `return document.querySelector(arguments[0])`, [selector]), { what });
  // Keys typed where the caret is, as the keyboard sends them.
  const typeKeys = (text) =>
    driver.keys([{ type: "key", id: "keyboard", actions: [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) }]);
  // The caret put at the end of a block, or a text selected, as a press or a drag of the mouse leaves it.
  // The toolkit focuses the paper on the next frame: wait for it, or keys typed
  // into another field meanwhile would land in the paper.
  const paperFocused = () =>
    driver.waitFor(() => driver.execute(`return document.activeElement?.classList.contains("composer-doc") ?? false`), { what: "the paper to have the focus" });
  const caretAtEnd = (blockId) =>
    driver.execute(
      `const editor = document.querySelector(".composer-doc").editor;
       let at = null;
       editor.state.doc.forEach((node, offset) => { if (node.attrs.blockId === arguments[0]) at = offset + node.nodeSize - 1; });
       editor.chain().focus().setTextSelection(at).run();
       return at;`,
      [blockId],
    ).then(paperFocused);
  const selectText = (text) =>
    driver.execute(
      `const editor = document.querySelector(".composer-doc").editor;
       let range = null;
       editor.state.doc.descendants((node, pos) => {
         if (range) return false;
         const at = node.isText ? node.text.indexOf(arguments[0]) : -1;
         if (at >= 0) range = { from: pos + at, to: pos + at + arguments[0].length };
       });
       if (range) editor.chain().focus().setTextSelection(range).run();
       return range;`,
      [text],
    ).then(paperFocused);
  const selectBlock = (blockId) =>
    driver.execute(
      `const editor = document.querySelector(".composer-doc").editor;
       let range = null;
       editor.state.doc.forEach((node, offset) => { if (node.attrs.blockId === arguments[0]) range = { from: offset + 1, to: offset + node.nodeSize - 1 }; });
       editor.chain().focus().setTextSelection(range).run();
       return range;`,
      [blockId],
    ).then(paperFocused);

  // Opens a paper of the case's document list in its own window with a double click.
  async function openFromList({ title }) {
    await driver.switchTo(caseWindow);
    const before = await driver.windowHandles();
    const handle = await openByDoubleClick(
      driver,
      () => gridRow(driver, title, shownPanel),
      async () => (await driver.windowHandles()).find((candidate) => !before.includes(candidate)),
      `the window of "${title}"`,
    );
    await driver.switchTo(handle);
    await waitForEditor(title);
    await driver.request("POST", driver.session("/window/rect"), { width: 1500, height: 960 });
    await driver.waitFor(editable, { what: `"${title}" to become editable` });
    await waitForStatus("Editing — others read only");
    return handle;
  }
  const showPanel = async (label) => {
    await press(label, ".composer-panel-tabs");
    await driver.waitFor(() => driver.execute(`return document.querySelector(".composer-panel-tabs [aria-selected=true]")?.textContent === arguments[0]`, [label]), {
      what: `the panel "${label}"`,
    });
  };
  // The window with the panel shown; `top` names a scrolling box to show from its top.
  const panelShot = async (name, top) => {
    await driver.execute(`document.activeElement?.blur?.(); if (arguments[0]) document.querySelector(arguments[0]).scrollTop = 0;`, [top ?? null]);
    await screenshotBothThemes(driver, shots, `panel-${name}`);
  };
  const citesOf = (doc, evidenceId) => {
    const found = [];
    const walkNode = (node) => {
      if (node.type === "evidenceCite" && node.attrs?.evidenceId === evidenceId) found.push(node.attrs);
      for (const child of node.content ?? []) walkNode(child);
    };
    walkNode(doc);
    return found;
  };

  it("opens the motion from the list, types and cites a new exhibit from the picker", async () => {
    caseWindow = await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    walk = caseWalk(driver, service, matterId);
    await openArea(driver, "Work", "Composer");
    paperWindow = await openFromList(motion);

    await caretAtEnd(conclusion);
    await typeKeys(" Calder was paid in full ");
    await press("Insert exhibit", "[role=toolbar]");
    const filter = await field("[role=dialog] input[aria-label='Filter the vault']", "the picker's filter");
    await driver.type(filter, invoice.code);
    const row = await driver.waitFor(
      () => elementOf(driver, `return [...document.querySelectorAll("[role=dialog] [role=option]")].find((r) => r.querySelector(".composer-pick-code")?.textContent === arguments[0]) ?? null`, [invoice.code]),
      { what: `the row of ${invoice.code}` },
    );
    await driver.click(row);
    const page = await elementOf(
      driver,
      `return [...document.querySelectorAll("[role=dialog] label.form-field")].find((l) => l.textContent.startsWith("Page"))?.querySelector("input") ?? null`,
    );
    await driver.type(page, "2");
    await press("Insert", "[role=dialog]");
    await driver.waitFor(() => driver.execute(`return !document.querySelector("[role=dialog]")`), { what: "the picker to close" });
    await waitForNotice(`Made ${invoice.code} an exhibit`);
    await typeKeys(".");
    const [cite] = citesOf(await paperJson(), invoice.id);
    assert.equal(cite?.page, 2, "the citation carries the page");
    placed.picked = cite.id;
    await driver.waitFor(
      () => driver.execute(`return [...document.querySelectorAll(".composer-outline-row")].some((r) => r.textContent === "Ex. 4 · " + arguments[0])`, [invoice.code]),
      { what: "the new exhibit in the outline" },
    );
  });

  it("cites a record item the Evidence panel found for the vault search", async () => {
    await showPanel("Evidence");
    await caretAtEnd(block(7));
    const search = await field(".composer-panels input[aria-label='Search the vault']", "the vault search");
    await driver.type(search, "certificate of conformance");
    const searchValue = () => driver.execute(`return document.querySelector(".composer-panels input[aria-label='Search the vault']").value`);
    assert.equal(await searchValue(), "certificate of conformance", "every key stayed in the search field");
    const card = `.composer-panels [data-hit="${certificate.id}"]`;
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(arguments[0])`, [card]), { what: `the hit of ${certificate.code}` });
    assert.match(await driver.execute(`return document.querySelector(arguments[0]).textContent`, [card]), /Ex\. 3/, "its exhibit label shows");
    await panelShot("evidence");
    const before = citesOf(await paperJson(), certificate.id).map((c) => c.id);
    await press("Cite", card);
    const added = await driver.waitFor(async () => citesOf(await paperJson(), certificate.id).find((c) => !before.includes(c.id)), { what: "the new citation" });
    placed.found = added.id;
    assert.ok((await blockText(block(7))).endsWith("(Ex. 3)"), await blockText(block(7)));
  });

  it("quotes a passage of an opinion with its pin from the Authority panel", async () => {
    await showPanel("Authority");
    await caretAtEnd(block(12));
    await driver.click(
      await driver.waitFor(
        () => elementOf(driver, `return [...document.querySelectorAll(".composer-panels .composer-pn-authority-hit")].find((b) => b.textContent.startsWith("Brenner Logistics")) ?? null`),
        { what: "the matter's research" },
      ),
    );
    const paragraph = `.composer-panels .composer-pn-opinion-para[data-para="2"]`;
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(arguments[0])`, [paragraph]), { what: "the opinion's paragraphs" });
    // A drag of the mouse over a phrase of the paragraph, as a reader selects it.
    const phrase = "the district court erred";
    const ends = await driver.execute(
      `const span = document.querySelector(arguments[0] + " .selectable");
       const text = span.firstChild;
       const at = text.data.indexOf(arguments[1]);
       const range = document.createRange();
       range.setStart(text, at);
       range.setEnd(text, at + 1);
       const first = range.getBoundingClientRect();
       range.setStart(text, at + arguments[1].length - 1);
       range.setEnd(text, at + arguments[1].length);
       const last = range.getBoundingClientRect();
       return { from: { x: Math.round(first.left + 1), y: Math.round(first.top + first.height / 2) }, to: { x: Math.round(last.right + 1), y: Math.round(last.top + last.height / 2) } };`,
      [paragraph, phrase],
    );
    await driver.keys([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin: "viewport", ...ends.from },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", origin: "viewport", ...ends.to, duration: 200 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);
    const quote = await driver.execute(`return window.getSelection().toString().trim()`);
    assert.match(quote, /district court erre/);
    await driver.waitFor(() => driver.execute(`return document.querySelector(arguments[0])?.classList.contains("sel")`, [paragraph]), { what: "the paragraph chosen" });
    const pin = (await driver.execute(`return document.querySelector(arguments[0] + " .composer-pn-star").textContent`, [paragraph])).slice(1);
    await panelShot("authority");
    await press("Insert Quotation", ".composer-panels");
    const cited = await driver.waitFor(
      async () => {
        const found = [];
        const walkNode = (node) => {
          if (node.type === "authorityCite" && node.attrs?.quote) found.push(node.attrs);
          for (const child of node.content ?? []) walkNode(child);
        };
        walkNode(await paperJson());
        return found[0];
      },
      { what: "the quotation in the paper" },
    );
    assert.equal(cited.authorityId, "auth_hfs_01");
    assert.equal(cited.quote, quote);
    assert.equal(cited.pin, pin);
    placed.quoted = cited.id;
    assert.ok((await paperText()).includes(quote), "the quotation shows in the paper");
  });

  it("saves, and the typing and the three citations are there after reopening", async () => {
    const ids = (doc) => {
      const found = [];
      const walkNode = (node) => {
        if (node.attrs?.id) found.push(node.attrs.id);
        for (const child of node.content ?? []) walkNode(child);
      };
      walkNode(doc);
      return found;
    };
    const wanted = [placed.picked, placed.found, placed.quoted];
    await driver.waitFor(
      async () => {
        const saved = await api("GET", composer(`/${motion.id}`));
        return JSON.stringify(saved.content).includes("Calder was paid in full") && wanted.every((id) => ids(saved.content).includes(id));
      },
      { what: "the save of the typing and the citations" },
    );
    assert.ok((await api("GET", composer(`/${motion.id}/exhibits`))).items.some((exhibit) => exhibit.evidenceId === invoice.id));
    await closePaper(paperWindow, caseWindow);

    paperWindow = await openFromList(motion);
    assert.match(await blockText(conclusion), /Calder was paid in full/);
    const shown = ids(await paperJson());
    for (const id of wanted) assert.ok(shown.includes(id), `${id} is there again`);
  });

  it("sets a paragraph style and bold, and finds and replaces from the toolbar", async () => {
    await caretAtEnd(block(13));
    const style = await field("[role=toolbar] select[aria-label='Paragraph style']", "the paragraph-style choice");
    await driver.execute(
      `const select = arguments[0];
       const option = [...select.options].find((o) => o.textContent === "Heading 3");
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
      [{ [elementKey]: style }],
    );
    await driver.waitFor(() => driver.execute(`return document.querySelector(\`.composer-doc h3[data-block-id="${block(13)}"]\`)?.textContent === "Conclusion"`), {
      what: "the heading made level 3",
    });
    await selectText("grant summary judgment");
    await press("Bold", "[role=toolbar]");
    await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll(".composer-doc strong")].some((s) => s.textContent === "grant summary judgment")`), {
      what: "the bold words",
    });

    await press("Find and replace", "[role=toolbar]");
    const find = await field(".composer-findbar input[aria-label=Find]", "the find field");
    await driver.type(find, "Schedule A");
    const counter = () => driver.execute(`return document.querySelector("[data-testid=composer-find-count]")?.textContent ?? ""`);
    const total = Number((await driver.waitFor(async () => (await counter()).match(/^0 of (\d+)$/), { what: "the find counter" }))[1]);
    assert.ok(total >= 1, `${total} matches`);
    await driver.type(find, "\uE007");
    await driver.waitFor(async () => (await counter()) === `1 of ${total}`, { what: "the first match" });
    const replacement = await field(".composer-findbar input[aria-label='Replace with']", "the replace field");
    await driver.type(replacement, "the hardness schedule");
    await press("Replace", ".composer-findbar");
    await driver.waitFor(async () => (await paperText()).includes("the hardness schedule"), { what: "the replaced text" });
    await driver.type(replacement, "\uE00C");
    await driver.waitFor(() => driver.execute(`return !document.querySelector(".composer-findbar") && document.activeElement?.classList.contains("composer-doc")`), {
      what: "the find bar closed and the paper focused",
    });
  });

  it("adds a comment on selected words, replies, resolves, and Undo from the Edit menu reopens it", async () => {
    await showPanel("Review");
    const comments = async () => (await api("GET", composer(`/${motion.id}/comments`))).comments;
    await selectText("breach of express warranty");
    await press("Comment", "[role=toolbar]");
    await press("Comment", ".composer-panels");
    const body = await field(".composer-panels textarea[aria-label=Comment]", "the new comment's text");
    await driver.type(body, "Quote the warranty's own words here.");
    await press("Add Comment", ".composer-panels");
    const thread = await driver.waitFor(
      async () => (await comments()).find((item) => item.body === "Quote the warranty's own words here."),
      { what: "the comment on the service" },
    );
    assert.equal(thread.quote, "breach of express warranty");
    assert.equal(thread.blockId, block(6));
    const scope = `.composer-panels [data-thread="${thread.id}"]`;
    await driver.waitFor(() => driver.execute(`return document.querySelector(arguments[0])?.classList.contains("focused")`, [scope]), { what: "the new thread focused" });
    const reply = await field(`${scope} textarea[aria-label=Reply]`, "the reply box");
    await driver.type(reply, "Section 7.1, verbatim.");
    await press("Reply", scope);
    await driver.waitFor(async () => (await comments()).find((item) => item.id === thread.id)?.replies.some((r) => r.body === "Section 7.1, verbatim."), {
      what: "the reply on the service",
    });
    await panelShot("review-comments");
    await press("Resolve", scope);
    await driver.waitFor(async () => (await comments()).find((item) => item.id === thread.id)?.resolvedAt, { what: "the thread resolved" });
    await driver.waitFor(() => driver.execute(`return !document.querySelector(arguments[0])`, [scope]), { what: "the thread gone from the open list" });

    await undoFromEditMenu(driver, paperXWindow(motion.title));
    await driver.waitFor(async () => (await comments()).find((item) => item.id === thread.id)?.resolvedAt === null, { what: "the thread reopened" });
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(arguments[0])`, [scope]), { what: "the thread back in the open list" });
    assert.ok((await notices()).some((text) => text.startsWith("Undid")), "the kit's undo reported it");
  });

  it("keeps the Ready-to-file checklist in step with the paper", async () => {
    const rows = () =>
      driver.execute(
        `return [...document.querySelectorAll(".composer-pn-check")].map((row) => ({ key: row.dataset.row, label: row.querySelector(".composer-pn-check-label").textContent, value: row.querySelector(".composer-pn-check-value").textContent, state: row.className.match(/is-(\\w+)/)[1] }))`,
      );
    const first = await driver.waitFor(async () => {
      const seen = await rows();
      return seen.length > 0 ? Object.fromEntries(seen.map(({ key, ...row }) => [key, row])) : null;
    }, { what: "the checklist" });
    assert.deepEqual(Object.keys(first), ["citations", "exhibits", "prompts", "conferral", "service", "format", "changes", "comments"]);
    assert.deepEqual(first.prompts, { label: "Placeholders left", value: "None", state: "ok" });
    assert.equal(first.comments.value, "2 open");
    assert.deepEqual([first.conferral.value, first.service.value], ["Missing", "Missing"]);
    assert.equal(first.format.value, "S.D. Ohio");
    await panelShot("review-checklist", ".composer-panel-body");

    await caretAtEnd(conclusion);
    await typeKeys(" [date of the hearing]");
    await driver.waitFor(async () => {
      const prompts = (await rows()).find((row) => row.key === "prompts");
      return prompts.value === "1 left" && prompts.state === "warn";
    }, { what: "the placeholder counted" });
  });

  it("suggests an Ask AI rewrite that failed a check with a reason, and accepting it sends the override", async () => {
    await showPanel("Ask AI");
    await selectBlock(block(8));
    await driver.click(
      await driver.waitFor(
        () => elementOf(driver, `return [...document.querySelectorAll(".composer-ai-commands label")].find((l) => l.textContent === "Rewrite") ?? null`),
        { what: "the Rewrite command" },
      ),
    );
    await press("Propose", ".composer-panels");
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(".composer-ai-reply .pill.red")`), { what: "the reply with a failed passage" });
    assert.ok(await driver.execute(`return !!document.querySelector(".composer-ai-reply s")`), "the flagged passage is struck until a reason is given");
    await panelShot("ask-ai-proposal");
    const reason = await field(".composer-ai-reason input", "the reason field");
    const because = "The notice date is in the Lanz email.";
    await driver.type(reason, because);
    await driver.waitFor(() => driver.execute(`return !document.querySelector(".composer-ai-reply s")`), { what: "the passage no longer struck" });
    await press("Suggest Replacement", ".composer-panels");
    await waitForNotice("Suggested in the document · Needs review");
    assert.match(await blockText(block(8)), /Harrow was told in writing within 14 days\./);
    await panelShot("ask-ai-suggestion");
    await press("Accept", ".composer-ai-suggestion");
    const decision = await driver.waitFor(
      async () => (await service.log()).entries.find((entry) => entry.method === "POST" && entry.pathname.startsWith(composer(`/${motion.id}/ai/`)) && entry.notes?.aiDecision),
      { what: "the decision in the stand-in's log" },
    );
    assert.deepEqual(decision.notes.aiDecision.decision, "accept");
    assert.equal(decision.notes.aiDecision.override, because);
    await driver.waitFor(() => driver.execute(`return !document.querySelector(".composer-ai-suggestion")`), { what: "the suggestion decided" });
  });

  it("compares a saved version with the current draft, saving first", async () => {
    await showPanel("Compare");
    const choice = (label) => `[...document.querySelectorAll(".composer-panels .composer-pn-compare-choice")].find((l) => l.firstChild.textContent === "${label}").querySelector("select")`;
    const from = await elementOf(driver, `return ${choice("From")}`);
    await driver.execute(
      `const select = arguments[0];
       const option = [...select.options].find((o) => o.textContent.startsWith("Sent to Jordan · "));
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
      [{ [elementKey]: from }],
    );
    assert.equal(await driver.execute(`const s = ${choice("To")}; return s.options[s.selectedIndex].textContent`), "Current draft");
    const seq = (await service.log()).entries.at(-1).seq;
    await caretAtEnd(conclusion);
    await typeKeys(" Judgment follows.");
    await press("Compare", ".composer-pn-compare-actions");
    const heading = await driver
      .waitFor(
        () => driver.execute(`return [...document.querySelectorAll(".composer-panels .composer-pn-section")].map((r) => r.getAttribute("aria-label")).find((t) => t?.includes("→")) ?? null`),
        { what: "the comparison" },
      )
      .catch(async (error) => assert.fail(`${error.message}; the panel shows: ${await driver.execute(`return document.querySelector(".composer-panels").textContent`)}`));
    assert.match(heading, /Sent to Jordan\)? → Current draft$/);
    // The draft was saved before the service was asked, so the comparison holds the last words typed.
    const entries = (await service.log()).entries.filter((entry) => entry.seq > seq);
    const saved = entries.findIndex((entry) => entry.method === "PUT" && entry.pathname === composer(`/${motion.id}`));
    const asked = entries.findIndex((entry) => entry.pathname === composer(`/${motion.id}/compare`));
    assert.ok(saved >= 0 && asked > saved, "saved, then compared");
    assert.match(entries[asked].url, /from=ver_hfs_01_2&to=current/);
    const inserted = await driver.execute(`return [...document.querySelectorAll(".composer-panels .composer-pn-redline ins")].map((i) => i.textContent).join(" ")`);
    assert.match(inserted, /Judgment follows\./);
    await panelShot("compare");
    await closePaper(paperWindow, caseWindow);
  });

  it("exports a firm-drive paper as Word made on this computer, read back by LibreOffice", { skip: hasSoffice ? false : "soffice (LibreOffice) is not installed" }, async () => {
    // The case folder chosen in a scripted dialog holds the declaration's
    // draft: the second attorney writes the motion's text there and lets go.
    started.scriptDialogs(caseFolder);
    await driver.executeAsync(
      `const [matterId, done] = arguments;
       window.__QJ__.op("dialog", "open", { directory: true, multiple: false })
         .then((root) => window.__QJ__.invoke("drive_allow", { root }).then(() => localStorage.setItem("tb.drive." + matterId, root)))
         .then(() => done(), (error) => done(String(error)));`,
      [matterId],
    );
    const lee = (await walk.control("POST", "/__control/sign-in", { userId: "usr_lee" })).accessToken;
    const asLee = async (method, path, body) => {
      const reply = await fetch(`${service.url}${path}`, { method, headers: { authorization: `Bearer ${lee}`, "content-type": "application/json" }, body: JSON.stringify(body) });
      assert.ok(reply.ok, `${method} ${path}: ${reply.status}`);
      return reply.json();
    };
    const text = JSON.stringify((await api("GET", composer(`/${motion.id}`))).content);
    writeFileSync(join(caseFolder, "Composer", `${declaration.id}.json`), text);
    const meta = await asLee("GET", composer(`/${declaration.id}`));
    await asLee("PUT", composer(`/${declaration.id}`), { baseVersionId: String(meta.meta.revision), location: "FIRM_DRIVE", contentSha256: sha256(text), words: 300 });
    await asLee("DELETE", composer(`/${declaration.id}/lock`), {});

    const window = await openFromList(declaration);
    assert.match(await paperText(), /Calder was paid in full/);
    const dest = join(scratch, "Declaration of Tom Keefe.docx");
    started.scriptDialogs(dest);
    // A fresh window may take the first press for its focus: press again until the menu shows.
    await driver.waitFor(
      async () => {
        if (!(await driver.execute(`return !!document.querySelector("[role=menu]")`))) await press("Export", ".composer-head");
        return driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=menu]")`), { timeout: 3000, what: "the export menu" });
      },
      { what: "the export menu" },
    );
    await press("Word (.docx)", "[role=menu]");
    await waitForNotice("Exported Word");
    assert.deepEqual(await logged("GET", composer(`/${declaration.id}/export`)), [], "the service never made the file");
    const flat = officeReading(dest, scratch);
    assert.match(flat, /Calder was paid in full/);
    assert.match(flat, /<dc:title>Declaration of Tom Keefe<\/dc:title>/);
    // The tracked changes keep their authors, and the footnotes stay notes.
    assert.match(flat, /<text:changed-region[\s\S]*?<dc:creator>Jordan Lee<\/dc:creator>/);
    assert.match(flat, /<text:note [^>]*text:note-class="footnote"/);
    await closePaper(window, caseWindow);
    assert.ok(existsSync(join(shots, "panel-review-checklist-dark.png")));
    assert.deepEqual(await walk.breaches(), []);
  });
});
