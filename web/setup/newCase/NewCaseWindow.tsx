// The new-case window: a case opened from its complaint (the caption read
// and checked, the firm's side chosen, the matter created, the pleading saved
// and read into it) or from a short form filled in by hand.

import { useQuery } from "@tanstack/react-query";
import { Check, FileText } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import {
  closeWindow,
  dragRegionAttribute,
  errorMessage,
  loadDialog,
  openCase,
  runMenuCommand,
  themeMenuIds,
  useMenuCommand,
  type MenuCommands,
} from "../../bridge";
import type { MatterSummary } from "../../model/matters";
import { matterNameMax, type CaptionReading, type ReadInSide } from "../../model/newMatter";
import { ActivityRecorder, firmsQuery, Notices, setTheme } from "../../shell";
import { Checkbox, FormField, FormGrid, lengthLimit, redoLast, runOnce, TextInput, undoLast } from "../../shell/kit";
import { useFileDrop } from "../../workspace/evidence";
import { createMatter, emptyCaseFields, readCaption, streamReading, uploadPleading, type CaseFields } from "./calls";
import { CaseReveal } from "./CaseReveal";
import { FootNote, HandEntryForm, openCaseFailure, ProblemBox } from "./HandEntryForm";
import { ReadingView } from "./ReadingView";
import { useReading } from "./useReading";
import {
  canContinueDetails,
  captionChips,
  captionProblem,
  fileNameOf,
  newCaseSteps,
  pleadingBody,
  pleadingFileTypes,
  stepMarks,
  type NewCaseStage,
} from "./model";

export const captionReadFailure = "That file couldn’t be read.";

type CaptionSummary = Pick<CaptionReading, "title" | "paragraphs" | "counts" | "scanned">;

// A press of "Read the Pleading" or "Open Case" while the last one still runs does nothing:
// two in one frame would create two cases, or open the case twice.
const createKey = "new-case:pleading";
const openKey = "new-case:open";

/** "Your Case" follows this long after the reading is done and shown. */
export const revealDelayMs = 900;

const windowCommands: MenuCommands<{ close(): void }> = {
  "file.close_tab": (w) => w.close(),
  "file.close_window": (w) => w.close(),
  "edit.undo": () => void undoLast(),
  "edit.redo": () => void redoLast(),
  ...Object.fromEntries(Object.entries(themeMenuIds).map(([id, theme]) => [id, () => setTheme(theme)])),
};

function close() {
  void closeWindow().catch(() => {});
}

export function NewCaseWindow() {
  const firms = useQuery(firmsQuery);
  const able = (firms.data ?? []).filter((firm) => firm.canOpenCases);
  const [chosenFirm, setChosenFirm] = useState<string | null>(null);
  const firm = able.find((candidate) => candidate.id === chosenFirm) ?? able[0] ?? null;

  const [stage, setStage] = useState<NewCaseStage>("pleading");
  const [path, setPath] = useState<string | null>(null);
  const [readingCaption, setReadingCaption] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [summary, setSummary] = useState<CaptionSummary | null>(null);
  const [fields, setFields] = useState<CaseFields>({ ...emptyCaseFields });
  const [side, setSide] = useState<ReadInSide | null>(null);
  const [opening, setOpening] = useState(false);
  const [matter, setMatter] = useState<MatterSummary | null>(null);
  const reading = useReading();
  const readingDone = reading.done && reading.drained;
  // The pleading whose caption may still fill the form; a reply for any other
  // (after Back, or a second file) is dropped.
  const captionFor = useRef<number>(0);

  useEffect(() => {
    document.title = "New Case";
  }, []);
  useEffect(() => {
    if (stage !== "reading" || !readingDone) return;
    const timer = setTimeout(() => setStage("reveal"), revealDelayMs);
    return () => clearTimeout(timer);
  }, [stage, readingDone]);
  useMenuCommand((id) => runMenuCommand(windowCommands, id, { close }));

  const takePleading = useCallback(
    async (chosen: string) => {
      if (!firm) return;
      const mine = ++captionFor.current;
      setPath(chosen);
      setProblem(null);
      setSummary(null);
      setFields({ ...emptyCaseFields });
      setStage("details");
      setReadingCaption(true);
      try {
        const reply = await readCaption(firm.id, chosen);
        if (captionFor.current !== mine) return;
        const found = captionProblem(reply);
        if (found) setProblem(found);
        else {
          setSummary({ title: reply.title, paragraphs: reply.paragraphs, counts: reply.counts, scanned: reply.scanned });
          setFields({ ...reply.fields });
        }
      } catch (failure) {
        if (captionFor.current !== mine) return;
        setProblem(errorMessage(failure, captionReadFailure));
      } finally {
        if (captionFor.current === mine) setReadingCaption(false);
      }
    },
    [firm],
  );

  const hovering = useFileDrop((paths) => void takePleading(paths[0]), stage === "pleading" && firm !== null);

  const chooseFile = async () => {
    try {
      const dialog = await loadDialog();
      const chosen = await dialog.open({ multiple: false, directory: false, filters: pleadingFileTypes });
      const picked = typeof chosen === "string" ? chosen : Array.isArray(chosen) ? chosen[0] : null;
      if (picked) void takePleading(picked);
    } catch (failure) {
      setProblem(errorMessage(failure, captionReadFailure));
    }
  };

  const backToPleading = () => {
    captionFor.current++;
    setStage("pleading");
    setPath(null);
    setSide(null);
    setFields({ ...emptyCaseFields });
    setSummary(null);
    setProblem(null);
    setMatter(null);
    reading.reset();
    setReadingCaption(false);
  };

  const openCreated = (created: MatterSummary) =>
    runOnce(openKey, async () => {
      setOpening(true);
      setProblem(null);
      try {
        await openCase(created);
        await closeWindow();
      } catch (failure) {
        setProblem(errorMessage(failure, openCaseFailure));
        setOpening(false);
      }
    });

  const createAndRead = async () => {
    if (!side || !firm || !path) return;
    reading.reset();
    setOpening(true);
    setProblem(null);
    let created: MatterSummary;
    try {
      created = await createMatter(firm, pleadingBody(fields, side));
    } catch (failure) {
      setProblem(errorMessage(failure, openCaseFailure));
      setOpening(false);
      return;
    }
    setOpening(false);
    setMatter(created);
    setStage("reading");
    reading.status("Saving the pleading");
    let evidenceId: string;
    try {
      const saved = await uploadPleading(created.id, path, (sent, total) =>
        reading.status(`Saving the pleading · ${total > 0 ? Math.round((sent / total) * 100) : 0}%`),
      );
      evidenceId = saved.id;
    } catch (failure) {
      reading.fail(errorMessage(failure, "The pleading couldn’t be saved."));
      return;
    }
    reading.status("Reading the pleading");
    await streamReading(created.id, evidenceId, "apply", reading.push);
    reading.ended();
  };

  const readPleading = () => runOnce(createKey, createAndRead);

  const marks = stepMarks(stage);
  const drag = { [dragRegionAttribute]: "" };

  return (
    <div className="newcase" data-testid="newcase-window">
      <ActivityRecorder />
      <header className="newcase-titlebar" {...drag}>
        <span className="newcase-title" {...drag}>
          New Case
        </span>
      </header>
      <div className="newcase-body">
        <nav className="newcase-rail" aria-label="Steps">
          <ol>
            {newCaseSteps.map((step, index) => {
              const Icon = marks[index] === "passed" ? Check : step.icon;
              return (
                <li key={step.key} className={`newcase-step ${marks[index]}`} aria-current={marks[index] === "current" ? "step" : undefined}>
                  <Icon size={16} aria-hidden />
                  <span>{step.label}</span>
                </li>
              );
            })}
          </ol>
        </nav>
        <main className="newcase-main">{renderStage()}</main>
      </div>
      <Notices />
    </div>
  );

  function renderStage() {
    if (firms.isPending) {
      return (
        <div className="newcase-page newcase-center">
          <span className="spin" role="status" aria-label="Loading" />
        </div>
      );
    }
    if (!firm) {
      return (
        <>
          <div className="newcase-page newcase-center">
            <div className="empty">
              <strong>{firms.isError ? "Can’t reach Quorva Jyx" : "You can’t open cases"}</strong>
              {firms.isError ? (
                <span className="muted">{errorMessage(firms.error, "The firm list didn’t load.")}</span>
              ) : (
                <span className="muted">Opening a case needs an owner, administrator or lead attorney of a firm. Ask your firm's administrator.</span>
              )}
            </div>
          </div>
          <footer className="newcase-foot">
            <span className="grow" />
            <button type="button" className="btn" onClick={close}>
              Close
            </button>
          </footer>
        </>
      );
    }
    switch (stage) {
      case "form":
        return <HandEntryForm firm={firm} onBack={() => setStage("pleading")} onCreated={(created) => openCreatedOrThrow(created)} />;
      case "pleading":
        return (
          <>
            <div className="newcase-page">
              <h1 className="newcase-heading">Open a Case from a Pleading</h1>
              <p className="muted newcase-hint">
                A complaint, petition, counterclaim or amended pleading: PDF, Word or a scan. Quorva Jyx reads the caption, every claim and what
                each must prove, every person, date and sum, each tied to its paragraph.
              </p>
              {able.length > 1 ? (
                <label className="form-field newcase-firm">
                  <span className="form-label">Firm</span>
                  <select className="input" value={firm.id} onChange={(event) => setChosenFirm(event.target.value)}>
                    {able.map((candidate) => (
                      <option key={candidate.id} value={candidate.id}>
                        {candidate.name}
                      </option>
                    ))}
                  </select>
                </label>
              ) : null}
              <div className={hovering ? "newcase-drop hl" : "newcase-drop"} data-testid="pleading-drop" onDoubleClick={() => void chooseFile()}>
                <FileText size={30} strokeWidth={1.5} aria-hidden />
                <strong>Drop the Pleading Here</strong>
                <span className="muted">PDF, Word or Scan</span>
                <button type="button" className="btn secondary" onClick={() => void chooseFile()}>
                  Choose File…
                </button>
              </div>
              <button type="button" className="btn secondary newcase-by-hand" onClick={() => setStage("form")}>
                Fill In by Hand
              </button>
              <ProblemBox problem={problem} />
            </div>
            <footer className="newcase-foot">
              <span className="grow" />
              <button type="button" className="btn secondary" onClick={close}>
                Cancel
              </button>
              <button type="button" className="btn" disabled>
                Continue
              </button>
            </footer>
          </>
        );
      case "details":
        return (
          <>
            <div className="newcase-page">
              <h1 className="newcase-heading">Case Details</h1>
              <div className="newcase-card">
                <FileText size={18} aria-hidden />
                <span className="ellipsis newcase-file">{path ? fileNameOf(path) : ""}</span>
                <span className="newcase-chips">
                  {readingCaption ? (
                    <span className="pill slate">
                      <span className="spin" aria-hidden /> Reading the caption
                    </span>
                  ) : null}
                  {summary
                    ? captionChips(summary).map((chip) => (
                        <span key={chip} className="pill slate">
                          {chip}
                        </span>
                      ))
                    : null}
                </span>
              </div>
              {problem ? <ProblemBox problem={problem} /> : <CaseFieldsForm fields={fields} onChange={setFields} />}
            </div>
            <footer className="newcase-foot">
              <span className="grow" />
              <button type="button" className="btn secondary" onClick={backToPleading}>
                Back
              </button>
              <button type="button" className="btn" disabled={!canContinueDetails(fields, readingCaption, problem) || nameTooLong(fields)} onClick={() => setStage("side")}>
                Continue
              </button>
            </footer>
          </>
        );
      case "side":
        return (
          <>
            <div className="newcase-page">
              <h1 className="newcase-heading">Which Side Does the Firm Act For?</h1>
              <p className="muted newcase-hint">The client is the side the firm acts for. The case's proof board is set from it.</p>
              <div className="newcase-sides" role="radiogroup" aria-label="Side">
                {(
                  [
                    ["PLAINTIFF", "Plaintiff", fields.plaintiffs, "What you must prove"],
                    ["DEFENDANT", "Defendant", fields.defendants, "What they must prove"],
                  ] as const
                ).map(([value, label, parties, note]) => (
                  <label key={value} className={side === value ? "newcase-side on" : "newcase-side"}>
                    <input type="radio" name="side" value={value} checked={side === value} onChange={() => setSide(value)} />
                    <strong>{label}</strong>
                    <span>{parties}</span>
                    <span className="muted">{note}</span>
                  </label>
                ))}
              </div>
              <ProblemBox problem={problem} />
            </div>
            <footer className="newcase-foot">
              <span className="grow" />
              <button type="button" className="btn secondary" disabled={opening} onClick={() => setStage("details")}>
                Back
              </button>
              <button type="button" className="btn" disabled={!side || opening} onClick={() => void readPleading()}>
                {opening ? "Opening…" : "Read the Pleading"}
              </button>
            </footer>
          </>
        );
      case "reading":
        return (
          <>
            <div className="newcase-page newcase-wide">
              <ReadingView reading={reading} fields={fields} title={summary?.title ?? null} />
            </div>
            <footer className="newcase-foot">
              <FootNote failure={problem} otherwise={fields.name} />
              {reading.error ? (
                matter ? (
                  <button type="button" className="btn" disabled={opening} onClick={() => void openCreated(matter)}>
                    {opening ? "Opening…" : "Open Case"}
                  </button>
                ) : (
                  <button type="button" className="btn secondary" onClick={() => setStage("side")}>
                    Back
                  </button>
                )
              ) : (
                <button type="button" className="btn" disabled>
                  Continue
                </button>
              )}
            </footer>
          </>
        );
      case "reveal":
        return (
          <>
            <div className="newcase-page newcase-wide">
              <CaseReveal fields={fields} side={side} look={(reading.payload as { look?: unknown } | null)?.look} took={reading.took} />
            </div>
            <footer className="newcase-foot">
              <FootNote failure={problem} />
              <button type="button" className="btn" disabled={opening || !matter} onClick={() => matter && void openCreated(matter)}>
                {opening ? "Opening…" : "Open Case"}
              </button>
            </footer>
          </>
        );
    }
  }

  async function openCreatedOrThrow(created: MatterSummary) {
    await openCase(created);
    await closeWindow();
  }
}

const nameLimit = (fields: CaseFields) => lengthLimit(fields.name, matterNameMax, "case name");
const nameTooLong = (fields: CaseFields) => nameLimit(fields).error !== undefined;

function CaseFieldsForm({ fields, onChange }: { fields: CaseFields; onChange: (fields: CaseFields) => void }) {
  const name = nameLimit(fields);
  const text = (key: Exclude<keyof CaseFields, "juryDemand">, label: string, options: { wide?: boolean; mono?: boolean; hint?: string } = {}) => (
    <FormField label={label} wide={options.wide} hint={options.hint} error={key === "name" ? name.error : undefined} note={key === "name" ? name.note : undefined}>
      <TextInput value={fields[key]} mono={options.mono} onChange={(value) => onChange({ ...fields, [key]: value })} />
    </FormField>
  );
  const parties = "Separate several with semicolons.";
  return (
    <FormGrid>
      {text("court", "Court", { wide: true })}
      {text("caseNumber", "Case Number", { mono: true })}
      {text("judge", "Judge")}
      {text("plaintiffs", "Plaintiffs", { wide: true, hint: parties })}
      {text("defendants", "Defendants", { wide: true, hint: parties })}
      {text("name", "Case Name", { wide: true })}
      <Checkbox checked={fields.juryDemand} onChange={(juryDemand) => onChange({ ...fields, juryDemand })} label="Jury Demand" />
    </FormGrid>
  );
}
