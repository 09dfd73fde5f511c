// The editor window's saving: 1.2 seconds after the last change the document
// goes to the service on the version it was last loaded or saved at. A save
// made on stale text (409) stops saving until the user reloads; one refused
// because another user holds the lock (423) waits for the next change or
// flush; any other failure tries again after five seconds. Changes made
// while a save is in flight are sent by the next one.

import { errorMessage, isAppError } from "../../bridge";
import type { SaveReply } from "../calls";
import type { ComposerDoc } from "../document";

export const composerSaveDelay = 1_200;
export const saveRetryDelay = 5_000;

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
  now?: () => Date;
}

export class Autosave {
  private status: SaveStatus;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private inFlight: Promise<void> | null = null;
  private stopped = false;

  constructor(private readonly options: AutosaveOptions) {
    this.status = { state: "saved", banner: null, savedAt: options.savedAt, versionId: options.versionId, dirty: false };
  }

  get current(): SaveStatus {
    return this.status;
  }

  /** The document changed: save 1.2 seconds after the last change. */
  changed(): void {
    if (this.stopped) return;
    this.set({ dirty: true, state: this.status.state === "conflict" ? "conflict" : "dirty" });
    this.schedule(composerSaveDelay);
  }

  /**
   * Sends what is unsaved and settles when it is on the service or the save
   * failed (failures never reject). With nothing unsaved it hands back the
   * save in flight, if any.
   */
  async flush(): Promise<void> {
    while (this.inFlight) await this.inFlight;
    if (!this.status.dirty || this.status.state === "conflict") return;
    const content = this.options.content();
    if (content === null) return;
    this.clearTimer();
    const base = this.status.versionId;
    this.set({ dirty: false, state: "saving" });
    const run = this.options.send(base, content).then(
      (reply) => this.succeeded(reply),
      (failure) => this.failed(failure),
    );
    this.inFlight = run.finally(() => {
      this.inFlight = null;
    });
    await this.inFlight;
  }

  /** New content was put in without a save (a restored version): it is the saved text now. */
  replaced(versionId: string): void {
    this.clearTimer();
    this.set({ versionId, dirty: false, state: "saved", banner: null, savedAt: (this.options.now?.() ?? new Date()).toISOString() });
  }

  /** The editor went: no further timed saves; a last flush still sends what is unsaved. */
  stop(): void {
    this.stopped = true;
    this.clearTimer();
  }

  private succeeded(reply: SaveReply): void {
    this.set({
      versionId: reply.versionId,
      savedAt: reply.savedAt,
      state: this.status.dirty ? "dirty" : "saved",
      banner: null,
    });
    this.options.onSaved?.();
  }

  private failed(failure: unknown): void {
    const status = isAppError(failure) ? (failure.status ?? 0) : 0;
    if (status === 409) {
      this.clearTimer();
      this.set({ dirty: true, state: "conflict", banner: conflictBanner });
      this.options.onConflict?.();
    } else if (status === 423) {
      this.clearTimer();
      this.set({ dirty: true, state: "error", banner: errorMessage(failure, retryingBanner) });
      this.options.onLocked?.();
    } else {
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

  private set(change: Partial<SaveStatus>): void {
    this.status = { ...this.status, ...change };
    this.options.onStatus?.(this.status);
  }
}
