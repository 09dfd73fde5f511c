// Reading a pleading into an open case: one of the case's documents, or a
// file from the computer saved into the case first, read by the service in
// review mode; the counsel then chooses what of it to add. Nothing is written
// to the case before "Add to Case" (a file chosen here stays in evidence).

import { FileText, X } from "lucide-react";
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useId, useRef, useState } from "react";
import { errorMessage, loadDialog, type DialogFilter } from "../../bridge";
import type { IngestionPicks } from "../../model/newMatter";
import { showToast, type ReadInDialogProps } from "../../shell";
import { performOnce, runOnce, useWriteRunning } from "../../shell/kit";
import { pushKeyLayer } from "../../shell/kit/keyLayers";
import { applyIngestion, streamReading, uploadPleading } from "./calls";
import { fileNameOf } from "./model";
import { PleadingPicker } from "./PleadingPicker";
import { ProposalReview } from "./ProposalReview";
import { ReadingView } from "./ReadingView";
import { addedLabel, pleadingRows, reviewOffer, type PleadingRow } from "./review";
import { useReading } from "./useReading";

/** The review follows this long after the reading is done and shown. */
export const reviewDelayMs = 700;

export const readInFileTypes: DialogFilter[] = [{ name: "Pleading", extensions: ["pdf", "docx", "doc"] }];

const uploadFailure = "The pleading couldn’t be saved.";

type Stage = "choose" | "reading" | "review";
type Source = { evidenceId: string } | { path: string };

export function ReadInDialog({ ctx, document: initial, evidence, canUpload, onClose }: ReadInDialogProps) {
  const matterId = ctx.matterId;
  const [stage, setStage] = useState<Stage>(initial ? "reading" : "choose");
  const [title, setTitle] = useState<string | null>(initial?.title ?? null);
  const [busy, setBusy] = useState(false);
  const queries = useQueryClient();
  // A second pick, file or "Add to Case" while the first still runs does nothing: two readings
  // would mix in one view, and two applies would add every finding twice. The keys are this
  // dialog's own: a reading left by closing it runs on without holding up the next dialog.
  const dialogId = useId();
  const startKey = `read-in:${dialogId}`;
  const applyKey = `read-in-apply:${dialogId}`;
  const choosing = useWriteRunning(startKey);
  const reading = useReading();
  const readingDone = reading.done && reading.drained;
  // Closing stops following the reading: events that arrive later are dropped.
  const following = useRef(true);
  useEffect(
    () => () => {
      following.current = false;
    },
    [],
  );

  const latest = useRef({ busy, onClose });
  latest.current = { busy, onClose };
  const close = () => {
    if (!latest.current.busy) latest.current.onClose();
  };
  useEffect(
    () =>
      pushKeyLayer((event) => {
        if (event.key !== "Escape") return false;
        close();
        return true;
      }),
    [],
  );

  const start = async (source: Source) => {
    setStage("reading");
    reading.reset();
    let evidenceId: string;
    if ("path" in source) {
      reading.status("Saving the pleading");
      try {
        const saved = await uploadPleading(matterId, source.path, (sent, total) => {
          if (following.current) reading.status(`Saving the pleading · ${total > 0 ? Math.round((sent / total) * 100) : 0}%`);
        });
        evidenceId = saved.id;
        void queries.invalidateQueries({ queryKey: ["evidence", matterId] });
        if (!following.current) return;
        if (saved.code) setTitle(saved.code);
      } catch (failure) {
        if (following.current) reading.fail(errorMessage(failure, uploadFailure));
        return;
      }
    } else evidenceId = source.evidenceId;
    reading.status("Reading the pleading");
    await streamReading(matterId, evidenceId, "review", (event, data) => {
      if (following.current) reading.push(event, data);
    });
    if (following.current) reading.ended();
  };

  useEffect(() => {
    if (initial) void start({ evidenceId: initial.evidenceId });
    // Only the document the dialog opened with starts at once.
  }, []);

  useEffect(() => {
    if (stage !== "reading" || !readingDone) return;
    const timer = setTimeout(() => setStage("review"), reviewDelayMs);
    return () => clearTimeout(timer);
  }, [stage, readingDone]);

  const pick = (row: PleadingRow) =>
    void runOnce(startKey, async () => {
      setTitle(`${row.code} · ${row.title}`);
      await start({ evidenceId: row.id });
    });

  const chooseAndStart = async () => {
    let chosen: string | string[] | null;
    try {
      chosen = await (await loadDialog()).open({ multiple: false, directory: false, filters: readInFileTypes });
    } catch (failure) {
      showToast(errorMessage(failure, "The file couldn’t be chosen."), { tone: "error" });
      return;
    }
    const path = typeof chosen === "string" ? chosen : Array.isArray(chosen) ? (chosen[0] ?? null) : null;
    if (!path) return;
    setTitle(fileNameOf(path));
    await start({ path });
  };

  const chooseFile = () => void runOnce(startKey, chooseAndStart);

  const apply = (picks: IngestionPicks, count: number) =>
    void runOnce(applyKey, async () => {
      const { ingestionId } = reviewOffer(reading.payload, reading.parts);
      setBusy(true);
      const applied = await performOnce(
        addedLabel(count, title),
        () => applyIngestion(matterId, ingestionId, picks),
        () => queries.invalidateQueries(),
      );
      if (applied) onClose();
      else setBusy(false);
    });

  return (
    <div
      className="sheet-scrim readin-scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && stage === "choose") close();
      }}
    >
      <div className="modal readin" role="dialog" aria-modal="true" aria-label="Read In a Pleading">
        <div className="modal-head">
          <FileText className="i" aria-hidden />
          <span className="chrome-grow ellipsis">
            Read In a Pleading{title ? <span className="readin-title"> — {title}</span> : null}
          </span>
          <button type="button" className="icon-btn" aria-label="Close" disabled={busy} onClick={close}>
            <X className="i" aria-hidden />
          </button>
        </div>
        {stage === "choose" ? (
          <>
            <PleadingPicker rows={pleadingRows(evidence)} onPick={pick} />
            <footer className="modal-foot">
              {canUpload ? (
                <button type="button" className="btn secondary chrome-foot-left" disabled={choosing} onClick={chooseFile}>
                  Choose File…
                </button>
              ) : null}
              <button type="button" className="btn secondary" onClick={close}>
                Cancel
              </button>
            </footer>
          </>
        ) : stage === "reading" ? (
          <>
            <div className="readin-reading">
              <ReadingView reading={reading} fields={null} title={title} />
            </div>
            <footer className="modal-foot">
              <button type="button" className="btn secondary" onClick={close}>
                Cancel
              </button>
              <button type="button" className="btn" disabled>
                Review
              </button>
            </footer>
          </>
        ) : (
          <Review reading={reading} busy={busy} onApply={apply} onCancel={close} />
        )}
      </div>
    </div>
  );
}

function Review({
  reading,
  busy,
  onApply,
  onCancel,
}: {
  reading: ReturnType<typeof useReading>;
  busy: boolean;
  onApply: (picks: IngestionPicks, count: number) => void;
  onCancel: () => void;
}) {
  // Made once, when the review opens: the check boxes key on this proposal.
  const [offer] = useState(() => reviewOffer(reading.payload, reading.parts));
  return (
    <ProposalReview
      proposal={offer.proposal}
      paragraphs={reading.view.paragraphs.length}
      referenced={offer.referenced}
      busy={busy}
      onApply={onApply}
      onCancel={onCancel}
    />
  );
}
