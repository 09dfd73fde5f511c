// Fixtures for the composer's tests: replies in the service's shapes and a
// case folder kept in memory behind the shell's drive commands. Never
// imported by the application.

import { installFakeBridge, type FakeBridge } from "../bridge/testing";
import { setCaseFolder } from "../workspace/caseFolder";
import { forgetDraftPaths } from "./drafts";

export const caseRoot = "/srv/cases/harrow";

export function metaReply(fields: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id: "d1",
    title: "Motion to compel",
    docType: "motion",
    status: "DRAFT",
    formatKey: "federal",
    updatedAt: "2026-03-02T10:00:00Z",
    updatedBy: "Dana Reyes",
    lock: null,
    revision: 4,
    words: 12,
    location: "TAMBERON",
    path: null,
    ...fields,
  };
}

export const sampleContent = { type: "doc", content: [{ type: "paragraph", attrs: { blockId: "b1" }, content: [{ type: "text", text: "From the service" }] }] };

export function documentReply(meta: Record<string, unknown> = {}, fields: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    meta: metaReply(meta),
    content: sampleContent,
    caseData: {},
    format: { key: "federal", label: "Federal district court" },
    trackChanges: false,
    exhibitStyle: "number",
    exhibits: [],
    evidenceNow: {},
    restricted: false,
    filedAt: null,
    filedReference: null,
    ...fields,
  };
}

export interface ServiceCall {
  method: string;
  path: string;
  body: unknown;
}

export type Responder = (call: ServiceCall) => unknown;

export interface ComposerShell {
  shell: FakeBridge;
  /** Relative path to text: the case folder as the shell keeps it. */
  files: Map<string, string>;
  /** Every request to the service and every drive write, in order. */
  log: string[];
  requests: ServiceCall[];
  /** The next drive write of this path fails with this error value. */
  failWrite(path: string, failure: unknown): void;
}

/** The shell over an in-memory case folder; `respond` answers the service's requests (a throw rejects). */
export function installComposerShell(respond: Responder, options: { folder?: boolean; matterId?: string } = {}): ComposerShell {
  forgetDraftPaths();
  const matterId = options.matterId ?? "m1";
  setCaseFolder(matterId, options.folder === false ? null : caseRoot);
  const files = new Map<string, string>();
  const log: string[] = [];
  const requests: ServiceCall[] = [];
  const failing = new Map<string, unknown>();
  const outside = (path: string) => path.split("/").some((part) => part === ".." || part === "." || part === "");
  const shell = installFakeBridge({
    commands: {
      api_request: (args) => {
        const call = { method: String(args.method), path: String(args.path), body: args.body };
        requests.push(call);
        log.push(`${call.method} ${call.path}`);
        return respond(call);
      },
      drive_read: ({ relativePath }) => {
        if (outside(String(relativePath))) throw { status: 0, code: "bad_path", message: "That path is outside the case folder." };
        return files.get(String(relativePath)) ?? null;
      },
      drive_write: ({ relativePath, text }) => {
        const path = String(relativePath);
        if (outside(path)) throw { status: 0, code: "bad_path", message: "That path is outside the case folder." };
        const failure = failing.get(path);
        if (failure !== undefined) {
          failing.delete(path);
          throw failure;
        }
        log.push(`write ${path}`);
        files.set(path, String(text));
        return null;
      },
    },
  });
  return { shell, files, log, requests, failWrite: (path, failure) => void failing.set(path, failure) };
}
