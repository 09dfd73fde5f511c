// The stand-in web service: an HTTP(S) server on 127.0.0.1 that plays the firm's service for the
// desktop program, with a control API under /__control/ (outside the API paths the program's
// proxy may reach) to reset it, script faults and read the request log.

import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer as createHttpServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import type { AddressInfo, Socket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { accountRoutes } from "./api/account.ts";
import { assistantRoutes } from "./api/assistant.ts";
import { authenticate, authRoutes, issueTokens, openSession } from "./api/auth.ts";
import { captionRoutes } from "./api/caption.ts";
import { matterRoutes } from "./api/matters.ts";
import { uploadRoutes } from "./api/uploads.ts";
import { demoMatterId, demoUserId } from "./demo.ts";
import { Faults, type AppliedFault, type FaultEntry, type FaultRule } from "./faults.ts";
import { ApiError, codeForStatus, errorReply, fromError, type Reply } from "./http.ts";
import { RequestLog, type LogEntry } from "./log.ts";
import { compile, jsonBodyLimit, match, type Context, type Session } from "./route.ts";
import { controlRequest } from "./control.ts";
import { StateFile } from "./persist.ts";
import { buildRoutes, replyBreach } from "./contract.ts";
import { recordChange } from "./api/audit.ts";
import { handlers } from "./api/index.ts";
import { World, type AssistantScript, type ReadingScript, type Settings } from "./state.ts";
import { makeTestCertificates } from "./tls.ts";
import { applyVolume, type VolumeCounts, type VolumeOptions } from "./volume.ts";

// Writes that store nothing: each case window sends the activity ping as it
// opens, and a ping must not make the next read of a large graph build it again.
const storesNothing: ReadonlySet<string> = new Set(["timePing"]);

export type { FaultRule, FaultEntry, LogEntry, Settings };

export interface ServiceOptions {
  // 0 (the default) lets the system pick a free port.
  port?: number;
  // true makes a test CA and server certificate with openssl; or give the PEM files.
  https?: boolean | { cert: string; key: string; caCert?: string };
  // Settings to start with, and to return to on every reset.
  settings?: Partial<Settings>;
  // The clock behind token and code expiry (milliseconds since 1970).
  now?: () => number;
  // Generated records to add to the demo case, at start and after every reset.
  volume?: VolumeOptions;
  // A file to keep the state in, so a service started again on it carries on where the last one
  // was (its uploads' bytes go to the folder "<file>.files" beside it). Read at start when it
  // exists; without it the state lives in memory only.
  stateFile?: string;
}

export interface UploadView {
  uploadId: string;
  matterId: string;
  filename: string;
  size: number;
  received: number;
  sha256: string;
  complete: boolean;
  evidenceCode: string | null;
}

// What tests can do to the running service; the control API offers the same over HTTP.
export interface Control {
  reset(): void;
  settings(patch?: Partial<Settings>): Settings;
  addFault(rule: FaultRule): string;
  faults(): FaultEntry[];
  removeFault(id: string): boolean;
  clearFaults(): void;
  // The next `count` requests behind the token check are answered 401, whatever token they carry.
  unauthorizedNext(count: number): void;
  // Lets every access token (and, when asked, every refresh token) run out now.
  expireTokens(options?: { refresh?: boolean }): void;
  // Signs the demo user (or another user of the demo case) in without the browser, for tests
  // that only need a session.
  signIn(options?: { deviceName?: string; platform?: string; userId?: string }): Record<string, unknown>;
  log(since?: number): LogEntry[];
  // The log entries (after `since`) whose request or reply broke the contract.
  contractBreaches(since?: number): LogEntry[];
  clearLog(): void;
  waitForRequest(predicate: (entry: LogEntry) => boolean, timeoutMs?: number): Promise<LogEntry>;
  uploads(): UploadView[];
  // The bytes an upload holds so far.
  uploadBytes(uploadId: string): Promise<Buffer>;
  // Grows a matter by generated records until the next reset.
  volume(options: VolumeOptions): VolumeCounts;
  // Answers the next question to the assistant with these events, one every intervalMs.
  scriptAssistant(script: AssistantScript): void;
  /** How the next pleading reading goes. */
  scriptReading(script: ReadingScript): void;
  // When the last assistant stream wrote each block (ms since the epoch, fraction kept).
  streamWrites(): { event: string; at: number }[];
  // Adds generated events to a matter's audit log (the demo case by default) until the next reset.
  addAuditEvents(count: number, matterId?: string): { events: number };
  // The chronology report carries this many generated rows on top of the case's own.
  reportRows(rows: number): void;
}

export interface Service {
  url: string;
  port: number;
  // Path of the CA certificate to trust, when serving https.
  caCert?: string;
  control: Control;
  close(): Promise<void>;
}

// The control calls that change the world, written to the state file after each (over HTTP too,
// which calls these).
const changingControls = ["reset", "settings", "unauthorizedNext", "expireTokens", "signIn", "volume", "scriptAssistant", "scriptReading", "addAuditEvents", "reportRows"] as const;

const built = buildRoutes([...authRoutes, ...accountRoutes, ...matterRoutes, ...uploadRoutes, ...assistantRoutes, ...captionRoutes], handlers, recordChange);
const routes = compile(built.routes);

// Calls of the contract's route table that no handler of this service serves (none, once the
// service speaks the whole contract).
export const unhandledRoutes: readonly string[] = built.unhandled;

// The control calls that only read; every other one may change the world.
const controlReads = new Set<keyof Control>(["faults", "log", "contractBreaches", "waitForRequest", "uploads", "uploadBytes", "streamWrites"]);

function changesWorld(world: () => World, control: Control): Control {
  const wrapped = { ...control } as Record<keyof Control, (...args: unknown[]) => unknown>;
  for (const name of Object.keys(control) as (keyof Control)[]) {
    if (controlReads.has(name)) continue;
    const call = control[name] as (...args: unknown[]) => unknown;
    wrapped[name] = (...args) => {
      world().changed();
      return call(...args);
    };
  }
  return wrapped as unknown as Control;
}

type BodyRead = { body: Buffer } | { tooLarge: true };

const controlBodyLimit = 256 * 1024 * 1024;

function readBody(req: IncomingMessage, limit: number): Promise<BodyRead> {
  return new Promise((resolve, reject) => {
    const pieces: Buffer[] = [];
    let size = 0;
    const onData = (piece: Buffer) => {
      size += piece.length;
      if (size > limit) {
        req.off("data", onData);
        req.off("end", onEnd);
        resolve({ tooLarge: true });
        return;
      }
      pieces.push(piece);
    };
    const onEnd = () => resolve({ body: Buffer.concat(pieces, size) });
    req.on("data", onData);
    req.on("end", onEnd);
    req.on("error", reject);
  });
}

function faultReply(fault: AppliedFault): Reply {
  const status = fault.status!;
  const headers = { ...(fault.headers ?? {}) };
  if (fault.body === undefined || fault.bodyBytes === undefined) {
    return errorReply(status, codeForStatus[status] ?? "internal", `Scripted failure (${status}).`, {}, headers);
  }
  const type = typeof fault.body === "string" ? "text/plain; charset=utf-8" : "application/json; charset=utf-8";
  return { status, headers: { "content-type": type, ...headers }, body: fault.bodyBytes };
}

function segmentsOf(pathname: string): string[] | undefined {
  try {
    return pathname.split("/").slice(1).map((s) => decodeURIComponent(s));
  } catch {
    return undefined;
  }
}

export class Core {
  readonly dataDir: string;
  readonly world: World;
  readonly faults = new Faults();
  readonly log: RequestLog;
  // Responses held open by a hang fault, ended by a reset or by closing the service.
  private readonly hanging = new Set<ServerResponse>();
  private readonly stateFile: StateFile | undefined;
  private keepSoonTimer: NodeJS.Timeout | undefined;

  constructor(options: ServiceOptions) {
    if (options.stateFile) {
      this.stateFile = new StateFile(options.stateFile);
      this.dataDir = `${options.stateFile}.files`;
      mkdirSync(this.dataDir, { recursive: true, mode: 0o700 });
    } else {
      this.dataDir = mkdtempSync(join(tmpdir(), "qj-service-data-"));
    }
    const now = options.now ?? Date.now;
    this.world = new World(this.dataDir, now, options.settings ?? {}, options.volume ?? null);
    this.log = new RequestLog(now);
    if (this.stateFile) {
      this.stateFile.load(this.world);
      this.stateFile.save(this.world);
      for (const name of changingControls) {
        const call = this.control[name] as (...args: unknown[]) => unknown;
        (this.control[name] as unknown) = (...args: unknown[]) => {
          const result = call(...args);
          this.stateFile!.save(this.world);
          return result;
        };
      }
    }
  }

  // Writes the state, when kept in a file, before a reply goes out (or is held); a change that
  // could not be kept is answered 500, never as done.
  private kept(reply: Reply | undefined): Reply | undefined {
    if (!this.stateFile) return reply;
    try {
      this.stateFile.save(this.world);
      return reply;
    } catch (error) {
      console.error(error);
      return errorReply(500, "internal", "The service couldn't keep its state.");
    }
  }

  // A read changes little (an agent job's step, a sign-in waiting on its page, a session's last
  // use): what it changed is written within a tenth of a second after its reply, once for all
  // the reads of that while, so that the views' many reads don't each wait for the whole state
  // to be compared.
  private keepSoon(): void {
    if (!this.stateFile || this.keepSoonTimer) return;
    this.keepSoonTimer = setTimeout(() => this.keepNow(), 100);
  }

  private keepNow(): void {
    clearTimeout(this.keepSoonTimer);
    this.keepSoonTimer = undefined;
    try {
      this.stateFile?.save(this.world);
    } catch (error) {
      console.error(error);
    }
  }

  readonly control: Control = changesWorld(() => this.world, {
    reset: () => {
      for (const res of this.hanging) res.socket?.destroy();
      this.hanging.clear();
      this.faults.clear();
      this.log.clear();
      for (const upload of this.world.uploads.values()) rmSync(upload.file, { force: true });
      this.world.reset();
    },
    settings: (patch) => {
      Object.assign(this.world.settings, patch ?? {});
      return { ...this.world.settings };
    },
    addFault: (rule) => this.faults.add(rule),
    faults: () => this.faults.list(),
    removeFault: (id) => this.faults.remove(id),
    clearFaults: () => this.faults.clear(),
    unauthorizedNext: (count) => {
      this.world.unauthorizedLeft = count;
    },
    expireTokens: (options) => {
      const now = this.world.now();
      for (const token of this.world.accessTokens.values()) token.expiresAt = Math.min(token.expiresAt, now);
      if (options?.refresh) for (const token of this.world.refreshTokens.values()) token.expiresAt = Math.min(token.expiresAt, now);
    },
    signIn: (options) => {
      const userId = options?.userId ?? demoUserId;
      if (!this.world.seed.users.some((u) => u.id === userId)) throw new Error(`No user ${userId} in the demo case.`);
      const session = openSession(this.world, userId, options?.deviceName ?? "Test device", options?.platform ?? "windows", "127.0.0.1");
      return issueTokens(this.world, session);
    },
    log: (since) => this.log.list(since),
    contractBreaches: (since) => this.log.list(since).filter((entry) => entry.breach !== undefined),
    clearLog: () => this.log.clear(),
    waitForRequest: (predicate, timeoutMs) => this.log.waitFor(predicate, timeoutMs),
    uploads: () =>
      [...this.world.uploads.values()].map((u) => ({
        uploadId: u.id,
        matterId: u.matterId,
        filename: u.filename,
        size: u.size,
        received: u.received,
        sha256: u.sha256,
        complete: u.result !== null,
        evidenceCode: u.result?.code ?? null,
      })),
    uploadBytes: async (uploadId) => {
      const upload = this.world.uploads.get(uploadId);
      if (!upload) throw new Error(`No upload ${uploadId}.`);
      return (await readFile(upload.file)).subarray(0, upload.received);
    },
    volume: (options) => applyVolume(this.world, options),
    scriptAssistant: (script) => {
      this.world.assistantScript = script;
    },
    scriptReading: (script) => {
      this.world.readingScript = script;
    },
    streamWrites: () => [...this.world.streamWrites],
    addAuditEvents: (count, matterId = demoMatterId) => {
      const data = this.world.cases.get(matterId);
      if (!data) throw new Error(`No matter ${matterId}.`);
      const start = this.world.now();
      const actions = ["evidence.view", "fact.edit", "evidence.edit", "timeline.edit", "witness.edit"];
      for (let i = 0; i < count; i++) {
        data.audit.push({
          id: `aud_gen_${String(i + 1).padStart(6, "0")}`,
          at: new Date(start - (i + 1) * 60_000).toISOString(),
          actorId: i % 3 === 0 ? "usr_sam" : "usr_dana",
          actorLabel: i % 3 === 0 ? "Sam Whitfield" : "Dana Okafor",
          action: actions[i % actions.length],
          entityType: actions[i % actions.length].split(".")[0],
          entityId: `gen_${i + 1}`,
          entityLabel: null,
          channel: i % 2 === 0 ? "desktop" : "web",
          ip: "198.51.100.23",
          previousValue: null,
          newValue: null,
        });
      }
      return { events: data.audit.length };
    },
    reportRows: (rows) => {
      this.world.reportRows = rows;
    },
  });

  async handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = req.url ?? "/";
    const method = (req.method ?? "GET").toUpperCase();
    const queryAt = url.indexOf("?");
    const pathname = queryAt < 0 ? url : url.slice(0, queryAt);
    const query = new URLSearchParams(queryAt < 0 ? "" : url.slice(queryAt + 1));

    if (pathname === "/__control" || pathname.startsWith("/__control/")) {
      // A fault may carry a reply far larger than any request of the API (the benchmarks' large answers).
      const read = await readBody(req, controlBodyLimit);
      const reply = "body" in read ? await controlRequest(this.control, method, pathname, query, read.body) : errorReply(413, "payload_too_large", "The body is too large.");
      await this.deliver(res, reply, undefined, undefined);
      return;
    }

    const segments = segmentsOf(pathname);
    const found = segments ? match(routes, method, segments) : { route: undefined, known: false };
    const read = await readBody(req, found.route?.bodyLimit ?? jsonBodyLimit);
    if (!("body" in read)) {
      const entry = this.log.add(method, url, pathname, query, req.headers, Buffer.alloc(0));
      res.on("finish", () => req.socket.destroy());
      await this.deliver(res, errorReply(413, "payload_too_large", "The request body is too large.", {}, { connection: "close" }), undefined, entry);
      return;
    }
    const entry = this.log.add(method, url, pathname, query, req.headers, read.body);
    if (found.route?.name) entry.route = found.route.name;
    const fault = this.faults.take(method, pathname);
    if (fault) entry.fault = fault.id;

    let reply: Reply | undefined;
    if (fault?.status !== undefined) reply = faultReply(fault);
    else if (fault && (fault.hang || fault.cutBeforeHeaders) && !fault.afterHandling) reply = undefined;
    else if (!segments) reply = errorReply(400, "bad_request", "The path isn't validly encoded.");
    else if (!found.route) {
      reply = found.known ? errorReply(405, "unsupported", `${method} isn't allowed on this path.`) : errorReply(404, "not_found", "There's nothing at this path.");
      if (pathname.startsWith("/api/v1/")) {
        entry.breach = { kind: "route", message: found.known ? `The contract has no ${method} on this path.` : "The contract has no call at this path." };
      }
    } else {
      const route = found.route;
      const ctx: Context = {
        method,
        pathname,
        params: found.params,
        query,
        headers: req.headers,
        body: read.body,
        ip: req.socket.remoteAddress ?? "127.0.0.1",
        world: this.world,
        session: undefined as unknown as Session,
        note: (extra) => {
          entry.notes = { ...entry.notes, ...extra };
        },
        flag: (breach) => {
          entry.breach ??= breach;
        },
        routeName: route.name,
        input: { body: undefined, query: {} },
      };
      // A write may change what any kept read was built from, also while it runs.
      const writes = method !== "GET" && method !== "HEAD" && !storesNothing.has(route.name ?? "");
      if (writes) this.world.changed();
      try {
        reply = await this.run(ctx, route.auth, () => route.handle(ctx));
      } finally {
        if (writes) this.world.changed();
      }
      if (route.name && reply) entry.breach ??= replyBreach(route.name, reply, query);
    }
    if (method === "GET" || method === "HEAD") {
      this.keepSoon();
      await this.deliver(res, reply, fault, entry);
    } else {
      await this.deliver(res, this.kept(reply), fault, entry);
    }
  }

  private async run(ctx: Context, auth: boolean, handler: () => Promise<Reply> | Reply): Promise<Reply> {
    if (auth) {
      const checked = authenticate(ctx);
      if (!("userId" in checked)) return checked;
      ctx.session = checked;
    }
    try {
      return await handler();
    } catch (error) {
      if (error instanceof ApiError) return fromError(error);
      console.error(error);
      return errorReply(500, "internal", "Something went wrong on the server.");
    }
  }

  // Sends a reply, shaped by the fault that applies to the request, if any.
  private async deliver(res: ServerResponse, reply: Reply | undefined, fault: FaultRule | undefined, entry: LogEntry | undefined): Promise<void> {
    const closed = new Promise<void>((resolve) => res.once("close", resolve));
    const mark = (outcome: string) => {
      if (entry) entry.outcome = outcome;
    };
    res.once("close", () => {
      if (entry && !res.writableFinished && entry.outcome === undefined) entry.outcome = "aborted";
    });
    if (fault?.delayMs) await Promise.race([sleep(fault.delayMs), closed]);
    if (res.destroyed) return;
    if (fault?.hang) {
      mark("hung");
      this.hanging.add(res);
      res.once("close", () => this.hanging.delete(res));
      return;
    }
    const socket = res.socket as Socket | null;
    if (fault?.cutBeforeHeaders || reply === undefined) {
      mark("cut");
      socket?.destroy();
      return;
    }
    const cut = () => {
      mark("cut");
      // Half-close, so the bytes already written still reach the client before the end.
      socket?.end();
      setTimeout(() => socket?.destroy(), 2000).unref();
    };
    const headers = { ...reply.headers };
    const body = reply.body;
    if (Buffer.isBuffer(body)) headers["content-length"] = String(body.length);
    res.writeHead(reply.status, headers);
    if (entry) entry.status = reply.status;
    let budget = fault?.cutAfterBytes ?? Number.POSITIVE_INFINITY;
    if (budget <= 0) {
      res.flushHeaders();
      cut();
      return;
    }
    const write = (piece: Buffer) =>
      Promise.race([new Promise<void>((resolve) => res.write(piece, () => resolve())), closed]);
    const pieces: AsyncIterable<Buffer | string> | Iterable<Buffer> = Buffer.isBuffer(body) ? [body] : (body ?? []);
    for await (const raw of pieces) {
      const piece = typeof raw === "string" ? Buffer.from(raw) : raw;
      const step = fault?.dripBytes ?? Math.max(piece.length, 1);
      for (let at = 0; at < piece.length; at += step) {
        if (res.destroyed) return;
        let slice = piece.subarray(at, Math.min(at + step, piece.length));
        if (slice.length > budget) slice = slice.subarray(0, budget);
        await write(slice);
        budget -= slice.length;
        if (budget <= 0) {
          cut();
          return;
        }
        if (fault?.dripBytes && fault.dripIntervalMs) await Promise.race([sleep(fault.dripIntervalMs), closed]);
      }
    }
    if (!res.destroyed) res.end();
  }

  dispose(): void {
    for (const res of this.hanging) res.socket?.destroy();
    this.hanging.clear();
    if (this.keepSoonTimer) this.keepNow();
    // A kept state's uploads stay with it for the next start.
    if (!this.stateFile) rmSync(this.dataDir, { recursive: true, force: true });
  }
}

export async function startService(options: ServiceOptions = {}): Promise<Service> {
  const core = new Core(options);
  let server: Server;
  let caCert: string | undefined;
  // A CA made here for this run is removed with the service.
  let ownTlsDir: string | undefined;
  const handler = (req: IncomingMessage, res: ServerResponse) => {
    core.handle(req, res).catch((error) => {
      console.error(error);
      if (!res.headersSent) res.writeHead(500).end();
      else res.destroy();
    });
  };
  if (options.https) {
    const made = options.https === true ? await makeTestCertificates() : undefined;
    const files = made ?? (options.https as { cert: string; key: string; caCert?: string });
    caCert = made?.caCert ?? files.caCert;
    ownTlsDir = made?.dir;
    const [cert, key] = await Promise.all([readFile(files.cert), readFile(files.key)]);
    server = createHttpsServer({ cert, key }, handler);
  } else {
    server = createHttpServer(handler);
  }
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, "127.0.0.1", () => {
      server.off("error", reject);
      resolve();
    });
  });
  const port = (server.address() as AddressInfo).port;
  return {
    url: `${options.https ? "https" : "http"}://127.0.0.1:${port}`,
    port,
    caCert,
    control: core.control,
    close: async () => {
      core.dispose();
      const closing = new Promise<void>((resolve) => server.close(() => resolve()));
      server.closeAllConnections();
      await closing;
      if (ownTlsDir) rmSync(ownTlsDir, { recursive: true, force: true });
    },
  };
}
