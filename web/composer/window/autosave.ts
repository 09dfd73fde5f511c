// The editor window's saving: 1.2 seconds after the last change the document
// goes to the service on the version it was last loaded or saved at. A save
// made on stale text (409) stops saving until the user reloads; one refused
// because another user holds the lock (423) waits for the next change or
// flush; any other failure tries again after five seconds. Changes made
// while a save is in flight are sent by the next one. A save whose reply
// never came may have been taken: when the next one is refused as stale, the
// service's copy is read first, and when it is ours it is adopted rather
// than reported as a conflict.
//
// Apart from the saves, the text is kept on this computer as it is typed: at
// most a second after a change the recovery copy holds it, whatever the
// saves are doing (the service may hold one for two minutes), and every save
// keeps its text before it goes. The copy is let go only once the very text
// it holds is on the service. A copy that could not be kept shows in the
// status (`unkept`) until one is kept again.

import { errorMessage, isAppError } from "../../bridge";
import { sameJson, type SaveReply } from "../calls";
import type { ComposerDoc } from "../document";

export const composerSaveDelay = 1_200;
export const saveRetryDelay = 5_000;
/** The recovery copy follows the text at most this long after a change, also while typing goes on. */
export const recoveryCopyDelay = 1_000;
/** How often a held copy looks whether it may be kept. */
export const recoveryCopyHoldCheck = 250;

export type SaveState = "saved" | "dirty" | "saving" | "conflict" | "error";

export const conflictBanner = "Another copy of this document saved first. Your latest changes here weren’t saved.";
export const retryingBanner = "Not saved · retrying";

export interface SaveStatus {
  state: SaveState;
  banner: string | null;
  savedAt: string;
  /** The version the next save is based on. */
  versionId: string;
  dirty: boolean;
  /** The last attempt to keep the text on this computer failed: a crash now would lose it. */
  unkept: boolean;
}

export interface AutosaveOptions {
  versionId: string;
  savedAt: string;
  /** The editor's current document; null while there is no editor. */
  content: () => ComposerDoc | null;
  send: (baseVersionId: string, content: ComposerDoc) => Promise<SaveReply>;
  /** Every change of the status, for the window to draw. */
  onStatus?: (status: SaveStatus) => void;
  /** A save went through. */
  onSaved?: () => void;
  /** Another copy saved first (409). */
  onConflict?: () => void;
  /** Another user holds the lock (423). */
  onLocked?: () => void;
  /**
   * Keeps the text on this computer; false or a rejection when it could not
   * (storage full or refused). A failure here never stops the save.
   */
  keep?: (content: ComposerDoc) => Promise<unknown>;
  /**
   * While true the timed copy waits: a long paste going in in parts would
   * write the whole paper out again for each second of it. A stop or a save
   * keeps the copy at once all the same.
   */
  holdCopy?: () => boolean;
  /** Everything typed is on the service: the kept copy can go. */
  onAllSaved?: () => void;
  /** After saves on `base` whose replies were lost: the one the service took, if any of `sent`. */
  confirm?: (base: string, sent: readonly ComposerDoc[]) => Promise<{ reply: SaveReply; content: ComposerDoc } | null>;
  now?: () => Date;
}

export class Autosave {
  private status: SaveStatus;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private inFlight: Promise<void> | null = null;
  private stopped = false;
  // Saves on one base whose outcome is unknown (their replies never came).
  private unsure: { base: string; sent: ComposerDoc[] } | null = null;
  private copyTimer: ReturnType<typeof setTimeout> | null = null;
  // Keeping and dropping the copy, one after the other, so a copy written
  // late never lands over a drop that came after it.
  private copying: Promise<void> = Promise.resolve();
  // A change since the copy last took the editor's text.
  private changedSinceCopy = false;

  constructor(private readonly options: AutosaveOptions) {
    this.status = {
      state: "saved",
      banner: null,
      savedAt: options.savedAt,
      versionId: options.versionId,
      dirty: false,
      unkept: false,
    };
  }

  get current(): SaveStatus {
    return this.status;
  }

  /** The document changed: save 1.2 seconds after the last change. */
  changed(): void {
    if (this.stopped) return;
    this.set({ dirty: true, state: this.status.state === "conflict" ? "conflict" : "dirty" });
    this.changedSinceCopy = true;
    this.schedule(composerSaveDelay);
    // Not moved on by further typing: the copy trails the text by at most the delay.
    if (this.options.keep !== undefined && this.copyTimer === null) {
      this.copyTimer = setTimeout(() => this.copyDue(), recoveryCopyDelay);
    }
  }

  private copyDue(): void {
    this.copyTimer = null;
    if (this.options.holdCopy?.()) {
      this.copyTimer = setTimeout(() => this.copyDue(), recoveryCopyHoldCheck);
      return;
    }
    void this.keepCurrent();
  }

  /** Keeps the editor's text on this computer now; settles when it is kept or failed. */
  keepCurrent(): Promise<void> {
    this.clearCopyTimer();
    const content = this.options.content();
    if (content === null) return this.copying;
    return this.keepCopy(content);
  }

  /**
   * Sends what is unsaved and settles when it is on the service or the save
   * failed (failures never reject). With nothing unsaved it hands back the
   * save in flight, if any.
   */
  async flush(): Promise<boolean> {
    while (this.inFlight) await this.inFlight;
    if (this.status.state === "conflict") return !this.status.dirty;
    if (!this.status.dirty) return true;
    const content = this.options.content();
    if (content === null) return false;
    this.clearTimer();
    const base = this.status.versionId;
    this.set({ dirty: false, state: "saving" });
    const run = this.send(base, content).then(
      (reply) => this.succeeded(reply),
      (failure) => this.failed(failure, base, content),
    );
    this.inFlight = run.finally(() => {
      this.inFlight = null;
    });
    await this.inFlight;
    return !this.status.dirty;
  }

  /** New content was put in without a save (a restored version): it is the saved text now. */
  replaced(versionId: string): void {
    this.clearTimer();
    this.set({ versionId, dirty: false, state: "saved", banner: null, savedAt: (this.options.now?.() ?? new Date()).toISOString() });
  }

  /** The editor went: no further timed saves; a last flush still sends what is unsaved, and the copy is kept at once. */
  stop(): void {
    this.stopped = true;
    this.clearTimer();
    if (this.copyTimer !== null) void this.keepCurrent();
  }

  private keepCopy(content: ComposerDoc): Promise<void> {
    const keep = this.options.keep;
    if (keep === undefined) return this.copying;
    this.changedSinceCopy = false;
    this.copying = this.copying.then(async () => {
      let kept: boolean;
      try {
        kept = (await keep(content)) !== false;
      } catch {
        kept = false;
      }
      if (kept !== !this.status.unkept) this.set({ unkept: !kept });
    });
    return this.copying;
  }

  private dropCopy(): void {
    this.clearCopyTimer();
    this.copying = this.copying.then(() => {
      // Typed again meanwhile: that text is not saved, its copy stays.
      if (this.status.dirty) return;
      this.options.onAllSaved?.();
      if (this.status.unkept) this.set({ unkept: false });
    });
  }

  private send(base: string, content: ComposerDoc): Promise<SaveReply> {
    if (this.options.keep === undefined) return this.options.send(base, content);
    // The copy already took this very text (a failed copy is tried again with the save).
    if (!this.changedSinceCopy && !this.status.unkept) return this.options.send(base, content);
    return this.keepCopy(content).then(() => this.options.send(base, content));
  }

  private succeeded(reply: SaveReply): void {
    this.unsure = null;
    this.set({
      versionId: reply.versionId,
      savedAt: reply.savedAt,
      state: this.status.dirty ? "dirty" : "saved",
      banner: null,
    });
    if (!this.status.dirty) this.dropCopy();
    this.options.onSaved?.();
  }

  /** Whether a refusal as stale is our own lost save coming back; adopts it when so. */
  private async adoptedLostSave(base: string, content: ComposerDoc): Promise<boolean> {
    const unsure = this.unsure;
    if (unsure === null || unsure.base !== base || this.options.confirm === undefined) return false;
    const confirmed = await this.options.confirm(base, unsure.sent);
    if (confirmed === null) return false;
    this.unsure = null;
    const dirty = this.status.dirty || !sameJson(confirmed.content, content);
    this.set({ versionId: confirmed.reply.versionId, savedAt: confirmed.reply.savedAt, dirty, state: dirty ? "dirty" : "saved", banner: null });
    if (!dirty) this.dropCopy();
    this.options.onSaved?.();
    // What was typed after the lost save goes out on the revision it made.
    if (dirty) this.schedule(0);
    return true;
  }

  private async failed(failure: unknown, base: string, content: ComposerDoc): Promise<void> {
    const status = isAppError(failure) ? (failure.status ?? 0) : 0;
    if (status === 409) {
      let adopted: boolean;
      try {
        adopted = await this.adoptedLostSave(base, content);
      } catch (readFailure) {
        // Unknown still: keep what we know and try again later.
        this.set({ dirty: true, state: "error", banner: errorMessage(readFailure, retryingBanner) });
        this.schedule(saveRetryDelay);
        return;
      }
      if (adopted) return;
      this.clearTimer();
      this.set({ dirty: true, state: "conflict", banner: conflictBanner });
      this.options.onConflict?.();
    } else if (status === 423) {
      this.clearTimer();
      this.set({ dirty: true, state: "error", banner: errorMessage(failure, retryingBanner) });
      this.options.onLocked?.();
    } else {
      // The service may have taken it before the reply was lost.
      this.unsure = { base, sent: [...(this.unsure?.base === base ? this.unsure.sent : []), content] };
      this.set({ dirty: true, state: "error", banner: errorMessage(failure, retryingBanner) });
      this.schedule(saveRetryDelay);
    }
  }

  private schedule(delay: number): void {
    this.clearTimer();
    if (this.stopped) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, delay);
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private clearCopyTimer(): void {
    if (this.copyTimer !== null) clearTimeout(this.copyTimer);
    this.copyTimer = null;
  }

  /** Reports the status only when a field changes: every keystroke reports the same "dirty". */
  private set(change: Partial<SaveStatus>): void {
    const fields = Object.keys(change) as (keyof SaveStatus)[];
    if (fields.every((field) => this.status[field] === change[field])) return;
    this.status = { ...this.status, ...change };
    this.options.onStatus?.(this.status);
  }
}
