// What a route answers, and the error body every failure carries.

export type ReplyBody = Buffer | AsyncIterable<Buffer | string>;

export interface Reply {
  status: number;
  headers: Record<string, string>;
  body?: ReplyBody;
}

// The error code that goes with a status when a failure names none of its own.
export const codeForStatus: Record<number, string> = {
  400: "bad_request",
  401: "unauthenticated",
  403: "forbidden",
  404: "not_found",
  405: "unsupported",
  409: "conflict",
  410: "gone",
  413: "payload_too_large",
  415: "unsupported",
  416: "range_not_satisfiable",
  422: "bad_request",
  423: "locked",
  429: "rate_limited",
  500: "internal",
  502: "upstream",
  503: "upstream",
  504: "upstream",
};

export class ApiError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
    // Top-level members added beside `error`, such as `duplicateOf` or `current`.
    readonly extra: Record<string, unknown> = {},
    readonly headers: Record<string, string> = {},
  ) {
    super(message);
  }
}

export function json(status: number, value: unknown, headers: Record<string, string> = {}): Reply {
  return {
    status,
    headers: { "content-type": "application/json; charset=utf-8", ...headers },
    body: Buffer.from(JSON.stringify(value)),
  };
}

export function errorReply(status: number, code: string, message: string, extra: Record<string, unknown> = {}, headers: Record<string, string> = {}): Reply {
  return json(status, { error: { code, message }, ...extra }, headers);
}

export function fromError(error: ApiError): Reply {
  return errorReply(error.status, error.code, error.message, error.extra, error.headers);
}

export function file(body: Buffer, contentType: string, filename?: string, inline = false): Reply {
  const headers: Record<string, string> = { "content-type": contentType };
  if (filename !== undefined) {
    const fallback = filename.replace(/[^\x20-\x7e]|["\\]/g, "_");
    headers["content-disposition"] = `${inline ? "inline" : "attachment"}; filename="${fallback}"; filename*=UTF-8''${encodeURIComponent(filename)}`;
  }
  return { status: 200, headers, body };
}

export function html(status: number, page: string, headers: Record<string, string> = {}): Reply {
  return {
    status,
    headers: {
      "content-type": "text/html; charset=utf-8",
      "cache-control": "no-store",
      "x-frame-options": "DENY",
      ...headers,
    },
    body: Buffer.from(page),
  };
}

export function escapeHtml(value: string): string {
  return value.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}
