// The schema kit the web-service data model is written in. A schema describes
// one JSON value of the web service's contract and serves two readers:
//
// - `validate(schema, value)` checks a request body the way the service does:
//   types, limits, formats, required keys, unknown keys of strict bodies. It
//   returns the body as the service keeps it (trimmed texts, defaults filled,
//   unknown keys of non-strict bodies dropped) or the list of issues.
// - `read(schema, value)` decodes a reply and never throws: wrong or missing
//   values become the field's default (null, 0, "", false, [], the enum's
//   fallback), unknown keys are kept, junk list entries are dropped. What
//   reads as it came is answered as it came (the same objects and lists, not
//   copies); the reply itself is never changed.
//
// The TypeScript types come from the schemas: `Infer<S>` is what validate and
// read give back, `Input<S>` is what a caller may send (keys with defaults may
// be left out).
//
// This module has no imports on purpose: the stand-in web service loads it
// straight from the source tree under Node.

export type Issue = {
  /** Where the rule broke, such as "requests[2].text"; "" for the whole body. */
  readonly path: string;
  /** The service refuses a body that breaks a rule with this code. */
  readonly code: "bad_request";
  /** A sentence for the user. */
  readonly message: string;
};

/** How a key of an object is present: always, maybe, or filled with a default when absent. */
export type Presence = "required" | "optional" | "defaulted";

export interface Schema<Out = unknown, In = Out, P extends Presence = Presence> {
  readonly kind: string;
  readonly presence: P;
  /** Checks a body value, adds what is wrong to `issues` and returns the value as kept. */
  readonly check: (value: unknown, path: string, issues: Issue[]) => Out;
  /** Whether a reply value has this schema's JSON type, so that `decode` can read it. */
  readonly accepts: (value: unknown) => boolean;
  /** Reads a reply value that `accepts` took. */
  readonly decode: (value: unknown) => Out;
  /** Set when `decode` gives back the very value it was handed, so a reader need not call it. */
  readonly keeps?: boolean;
  /** The value of a required reply key that is missing or unreadable. */
  readonly blank: () => Out;
  /** The value an absent key takes (presence "defaulted" only). */
  readonly fallbackValue?: () => Out;
  /** The wrapped schema of a presence wrapper. */
  readonly inner?: AnySchema;
  /** Type carrier; never set at run time. */
  readonly __types?: { readonly out: Out; readonly in: In };
}

export type AnySchema = Schema<any, any, Presence>;
export type Infer<S extends AnySchema> = NonNullable<S["__types"]>["out"];
export type Input<S extends AnySchema> = NonNullable<S["__types"]>["in"];

type Simplify<T> = { [K in keyof T]: T[K] } & {};

// ---------------------------------------------------------------------------
// Messages

const numberWords = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"];

function subject(path: string): string {
  return path === "" ? "The body" : path;
}

function issue(issues: Issue[], path: string, message: string): void {
  issues.push({ path, code: "bad_request", message });
}

function at(path: string, key: string): string {
  return path === "" ? key : `${path}.${key}`;
}

function plural(count: number, noun: string): string {
  return `${count.toLocaleString("en-US")} ${noun}${count === 1 ? "" : "s"}`;
}

/** Characters as the contract counts them: Unicode code points, not UTF-16 units. */
export function characterCount(text: string): number {
  let count = 0;
  for (let index = 0; index < text.length; index++) {
    const unit = text.charCodeAt(index);
    if (unit >= 0xd800 && unit <= 0xdbff && index + 1 < text.length) {
      const next = text.charCodeAt(index + 1);
      if (next >= 0xdc00 && next <= 0xdfff) index++;
    }
    count++;
  }
  return count;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function readValue<S extends AnySchema>(schema: S, value: unknown): Infer<S> {
  return schema.accepts(value) ? schema.decode(value) : schema.blank();
}

function leaf<Out, In = Out>(
  kind: string,
  parts: {
    check: (value: unknown, path: string, issues: Issue[]) => Out;
    accepts: (value: unknown) => boolean;
    decode?: (value: unknown) => Out;
    blank: () => Out;
  },
): Schema<Out, In, "required"> {
  return {
    kind,
    presence: "required",
    check: parts.check,
    accepts: parts.accepts,
    decode: parts.decode ?? ((value) => value as Out),
    keeps: parts.decode === undefined,
    blank: parts.blank,
  };
}

// ---------------------------------------------------------------------------
// Scalars

export type TextRules = {
  /** Fewest characters (after trimming when `trim` is set). */
  readonly min?: number;
  /** Most characters (after trimming when `trim` is set). */
  readonly max?: number;
  /** Leading and trailing white space is removed before the rules apply, and the text is kept trimmed. */
  readonly trim?: boolean;
  /** The text is turned to lower case (after trimming) before the rules apply. */
  readonly lower?: boolean;
  readonly pattern?: RegExp;
  /** The rule message of `pattern`; a generic sentence when absent. */
  readonly message?: string;
};

export function text(rules: TextRules = {}): Schema<string, string, "required"> {
  return leaf<string>("text", {
    check(value, path, issues) {
      if (typeof value !== "string") {
        issue(issues, path, `${subject(path)} must be text.`);
        return "";
      }
      let kept = rules.trim ? value.trim() : value;
      if (rules.lower) kept = kept.toLowerCase();
      const length = characterCount(kept);
      if (rules.min !== undefined && length < rules.min) {
        issue(
          issues,
          path,
          rules.min === 1 ? `${subject(path)} must not be empty.` : `${subject(path)} must be at least ${plural(rules.min, "character")}.`,
        );
      } else if (rules.max !== undefined && length > rules.max) {
        issue(issues, path, `${subject(path)} must be at most ${plural(rules.max, "character")}.`);
      } else if (rules.pattern && !rules.pattern.test(kept)) {
        issue(issues, path, rules.message ?? `${subject(path)} is not in the expected form.`);
      }
      return kept;
    },
    accepts: (value) => typeof value === "string",
    blank: () => "",
  });
}

/** Trimmed text of `min` to `max` characters. */
export function trimmed(min: number, max?: number): Schema<string, string, "required"> {
  return text({ trim: true, min, max });
}

export type NumberRules = { readonly min?: number; readonly max?: number };

function numeric(kind: "integer" | "number", rules: NumberRules): Schema<number, number, "required"> {
  return leaf<number>(kind, {
    check(value, path, issues) {
      if (typeof value !== "number" || !Number.isFinite(value)) {
        issue(issues, path, `${subject(path)} must be a number.`);
        return 0;
      }
      if (kind === "integer" && !Number.isInteger(value)) {
        issue(issues, path, `${subject(path)} must be a whole number.`);
      } else if (rules.min !== undefined && value < rules.min) {
        issue(issues, path, `${subject(path)} must be at least ${rules.min.toLocaleString("en-US")}.`);
      } else if (rules.max !== undefined && value > rules.max) {
        issue(issues, path, `${subject(path)} must be at most ${rules.max.toLocaleString("en-US")}.`);
      }
      return value;
    },
    accepts: (value) => typeof value === "number" && Number.isFinite(value),
    blank: () => 0,
  });
}

/** A whole number; minutes and cents are integers too, never fractions. */
export function integer(rules: NumberRules = {}): Schema<number, number, "required"> {
  return numeric("integer", rules);
}

/** Any finite number (ratios, coordinates, confidences). */
export function number(rules: NumberRules = {}): Schema<number, number, "required"> {
  return numeric("number", rules);
}

/**
 * A whole number in a query string: it arrives as text and is converted
 * before its bounds apply.
 */
export function queryInteger(rules: NumberRules = {}): Schema<number, string | number, "required"> {
  const inner = integer(rules);
  return leaf<number, string | number>("queryInteger", {
    check(value, path, issues) {
      if (typeof value === "string") {
        if (!/^-?\d{1,16}$/.test(value.trim())) {
          issue(issues, path, `${subject(path)} must be a whole number.`);
          return 0;
        }
        return inner.check(Number(value.trim()), path, issues);
      }
      return inner.check(value, path, issues);
    },
    accepts: (value) => inner.accepts(value) || (typeof value === "string" && /^-?\d{1,16}$/.test(value.trim())),
    decode: (value) => (typeof value === "string" ? Number(value.trim()) : (value as number)),
    blank: () => 0,
  });
}

export function boolean(): Schema<boolean, boolean, "required"> {
  return leaf<boolean>("boolean", {
    check(value, path, issues) {
      if (typeof value !== "boolean") {
        issue(issues, path, `${subject(path)} must be true or false.`);
        return false;
      }
      return value;
    },
    accepts: (value) => typeof value === "boolean",
    blank: () => false,
  });
}

export type LiteralSchema<V extends string | number | boolean> = Schema<V, V, "required"> & { readonly value: V };

export function literal<const V extends string | number | boolean>(value: V): LiteralSchema<V> {
  return {
    ...leaf<V>("literal", {
      check(given, path, issues) {
        if (given !== value) issue(issues, path, `${subject(path)} must be ${JSON.stringify(value)}.`);
        return value;
      },
      accepts: (given) => given === value,
      blank: () => value,
    }),
    value,
  };
}

export type EnumSchema<V extends string> = Schema<V, V, "required"> & {
  /** The values in the contract's order. */
  readonly values: readonly V[];
  readonly has: (value: unknown) => value is V;
};

/**
 * One of a fixed set of texts, listed in the contract's order. A reply value
 * outside the set reads as `fallback` (the first value unless given).
 */
export function enumeration<const V extends readonly [string, ...string[]]>(
  values: V,
  options: { readonly fallback?: V[number] } = {},
): EnumSchema<V[number]> {
  type Value = V[number];
  const members = new Set<string>(values);
  const has = (value: unknown): value is Value => typeof value === "string" && members.has(value);
  return {
    ...leaf<Value>("enum", {
      check(value, path, issues) {
        if (!has(value)) {
          issue(issues, path, `${subject(path)} must be one of ${values.join(", ")}.`);
          return values[0];
        }
        return value;
      },
      accepts: has,
      blank: () => options.fallback ?? values[0],
    }),
    values: values as readonly Value[],
    has,
  };
}

// ---------------------------------------------------------------------------
// Wire value types

function isRealDate(year: number, month: number, day: number): boolean {
  if (month < 1 || month > 12 || day < 1) return false;
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  const lengths = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  return day <= lengths[month - 1];
}

const dateTimePattern = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|[+-](\d{2}):(\d{2}))$/;

export function isIsoDateTime(value: string): boolean {
  const match = dateTimePattern.exec(value);
  if (!match) return false;
  const [, year, month, day, hour, minute, second, , zone, zoneHour, zoneMinute] = match;
  if (!isRealDate(Number(year), Number(month), Number(day))) return false;
  if (Number(hour) > 23 || Number(minute) > 59 || Number(second) > 59) return false;
  if (zone !== "Z" && (Number(zoneHour) > 23 || Number(zoneMinute) > 59)) return false;
  return true;
}

export function isIsoDate(value: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  return match !== null && isRealDate(Number(match[1]), Number(match[2]), Number(match[3]));
}

export function isDay(value: string): boolean {
  return /^\d{4}-\d{2}-\d{2}$/.test(value);
}

function formatted(kind: string, test: (value: string) => boolean, message: (path: string) => string): Schema<string, string, "required"> {
  return leaf<string>(kind, {
    check(value, path, issues) {
      if (typeof value !== "string" || !test(value)) {
        issue(issues, path, message(path));
        return typeof value === "string" ? value : "";
      }
      return value;
    },
    // Replies are trusted: any text is taken as it comes.
    accepts: (value) => typeof value === "string",
    blank: () => "",
  });
}

/** ISO 8601 date and time with seconds and a zone ("Z" or "+05:30"), on a real calendar date. */
export function isoDateTime(): Schema<string, string, "required"> {
  return formatted(
    "isoDateTime",
    isIsoDateTime,
    (path) => `${subject(path)} must be a date and time with seconds and a zone, such as 2024-03-01T09:30:00Z.`,
  );
}

/** A calendar date "YYYY-MM-DD" that exists. */
export function isoDate(): Schema<string, string, "required"> {
  return formatted("isoDate", isIsoDate, (path) => `${subject(path)} must be a real date written YYYY-MM-DD.`);
}

/** A day "YYYY-MM-DD" checked for its shape only. */
export function day(): Schema<string, string, "required"> {
  return formatted("day", isDay, () => "a day is YYYY-MM-DD");
}

export function isExactDecimal(value: string, decimals: number): boolean {
  return new RegExp(`^-?\\d{1,18}(\\.\\d{1,${decimals}})?$`).test(value);
}

/**
 * An exact amount written as decimal text: optional "-", 1 to 18 integer
 * digits, then optionally "." and 1 to `decimals` digits. Money never
 * travels as a floating-point number.
 */
export function exactDecimal(decimals: number): Schema<string, string, "required"> {
  const words = numberWords[decimals] ?? String(decimals);
  return formatted(
    "exactDecimal",
    (value) => isExactDecimal(value, decimals),
    () => `An exact number with up to ${words} decimal places.`,
  );
}

/** Any JSON value, kept and passed on as it is. */
export function anyJson(): Schema<unknown, unknown, "required"> {
  return leaf<unknown>("json", {
    check(value, path, issues) {
      if (value === undefined || typeof value === "function" || typeof value === "symbol" || typeof value === "bigint") {
        issue(issues, path, `${subject(path)} must be a JSON value.`);
      }
      return value;
    },
    accepts: (value) => value !== undefined,
    blank: () => null,
  });
}

/** Any JSON object, kept as it is (a saved search, a row whose shape the service owns). */
export function anyObject(): Schema<Record<string, unknown>, Record<string, unknown>, "required"> {
  return leaf<Record<string, unknown>>("jsonObject", {
    check(value, path, issues) {
      if (!isPlainObject(value)) {
        issue(issues, path, `${subject(path)} must be an object.`);
        return {};
      }
      return value;
    },
    accepts: isPlainObject,
    blank: () => ({}),
  });
}

// ---------------------------------------------------------------------------
// Presence

type Unwrapped<S extends AnySchema> = Schema<Infer<S>, Input<S>, "required">;

/** The key may be null (in a patch body, null clears the stored value). */
export function nullable<S extends AnySchema>(schema: S): Schema<Infer<S> | null, Input<S> | null, "required"> {
  return {
    kind: "nullable",
    presence: "required",
    inner: schema,
    check: (value, path, issues) => (value === null ? null : schema.check(value, path, issues)),
    accepts: (value) => value === null || schema.accepts(value),
    decode: (value) => (value === null ? null : schema.decode(value)),
    keeps: schema.keeps === true,
    blank: () => null,
  };
}

/** The key may be absent (in a patch body, absent leaves the stored value unchanged). */
export function optional<S extends AnySchema>(schema: S): Schema<Infer<S>, Input<S>, "optional"> {
  const base = required(schema);
  return { ...base, kind: "optional", presence: "optional", inner: base };
}

/** The key may be absent or null. */
export function optionalNullable<S extends AnySchema>(schema: S): Schema<Infer<S> | null, Input<S> | null, "optional"> {
  return optional(nullable(required(schema)));
}

/** An absent key takes `value` (in create bodies, and in replies whose default is named). */
export function withDefault<S extends AnySchema>(schema: S, value: Infer<S>): Schema<Infer<S>, Input<S>, "defaulted"> {
  const base = required(schema);
  const copy = (): Infer<S> => (typeof value === "object" && value !== null ? structuredClone(value) : value);
  return { ...base, kind: "defaulted", presence: "defaulted", inner: base, fallbackValue: copy };
}

/** The schema without its presence wrapper (a required key again). */
export function required<S extends AnySchema>(schema: S): Unwrapped<S> {
  if (schema.presence === "required") return schema as Unwrapped<S>;
  return required(schema.inner as AnySchema) as Unwrapped<S>;
}

// ---------------------------------------------------------------------------
// Lists and maps

export type ListRules = { readonly min?: number; readonly max?: number };

export function list<S extends AnySchema>(item: S, rules: ListRules = {}): Schema<Infer<S>[], Input<S>[], "required"> {
  return leaf<Infer<S>[], Input<S>[]>("list", {
    check(value, path, issues) {
      if (!Array.isArray(value)) {
        issue(issues, path, `${subject(path)} must be a list.`);
        return [];
      }
      if (rules.min !== undefined && value.length < rules.min) {
        issue(
          issues,
          path,
          rules.min === 1 ? `${subject(path)} must not be empty.` : `${subject(path)} must hold at least ${plural(rules.min, "entry")}.`,
        );
      } else if (rules.max !== undefined && value.length > rules.max) {
        issue(issues, path, `${subject(path)} must hold at most ${rules.max.toLocaleString("en-US")} ${rules.max === 1 ? "entry" : "entries"}.`);
      }
      return value.map((entry, index) => item.check(entry, `${path === "" ? "body" : path}[${index}]`, issues));
    },
    accepts: (value) => Array.isArray(value),
    // Entries of the wrong kind are left out rather than read as blanks. A
    // list whose entries all read as they came is answered as it came: a page
    // of 20,000 rows is then read without copying it.
    decode(value) {
      const entries = value as unknown[];
      let out: unknown[] | null = null;
      for (let index = 0; index < entries.length; index++) {
        const entry = entries[index];
        if (!item.accepts(entry)) {
          out ??= entries.slice(0, index);
          continue;
        }
        const decoded = item.keeps ? entry : item.decode(entry);
        if (out !== null) out.push(decoded);
        else if (decoded !== entry) {
          out = entries.slice(0, index);
          out.push(decoded);
        }
      }
      return (out ?? entries) as Infer<S>[];
    },
    blank: () => [],
  });
}

/** An object whose keys are values of `keys` (or any text) and whose values follow `value`. */
export function map<K extends string, S extends AnySchema>(
  keys: EnumSchema<K> | null,
  value: S,
): Schema<Partial<Record<K, Infer<S>>>, Partial<Record<K, Input<S>>>, "required"> {
  type Out = Partial<Record<K, Infer<S>>>;
  return leaf<Out, Partial<Record<K, Input<S>>>>("map", {
    check(given, path, issues) {
      if (!isPlainObject(given)) {
        issue(issues, path, `${subject(path)} must be an object.`);
        return {};
      }
      const out: Record<string, unknown> = {};
      for (const [key, entry] of Object.entries(given)) {
        if (keys && !keys.has(key)) {
          issue(issues, at(path, key), `${key} is not one of ${keys.values.join(", ")}.`);
          continue;
        }
        out[key] = value.check(entry, at(path, key), issues);
      }
      return out as Out;
    },
    accepts: isPlainObject,
    decode(given) {
      const out: Record<string, unknown> = {};
      for (const [key, entry] of Object.entries(given as Record<string, unknown>)) {
        if (value.accepts(entry)) out[key] = value.decode(entry);
      }
      return out as Out;
    },
    blank: () => ({}) as Out,
  });
}

// ---------------------------------------------------------------------------
// Objects

export type Shape = { readonly [key: string]: AnySchema };

type KeysWith<S extends Shape, P extends Presence> = { [K in keyof S]: S[K]["presence"] extends P ? K : never }[keyof S];

export type ObjectOut<S extends Shape> = Simplify<
  { -readonly [K in Exclude<keyof S, KeysWith<S, "optional">>]: Infer<S[K]> } & {
    -readonly [K in KeysWith<S, "optional">]?: Infer<S[K]>;
  }
>;

export type ObjectIn<S extends Shape> = Simplify<
  { -readonly [K in Exclude<keyof S, KeysWith<S, "optional" | "defaulted">>]: Input<S[K]> } & {
    -readonly [K in KeysWith<S, "optional" | "defaulted">]?: Input<S[K]>;
  }
>;

export type ObjectSchema<S extends Shape> = Schema<ObjectOut<S>, ObjectIn<S>, "required"> & {
  readonly shape: S;
  readonly strict: boolean;
};

function buildObject<S extends Shape>(shape: S, strict: boolean): ObjectSchema<S> {
  const keys = Object.keys(shape);
  const known = new Set(keys);
  const fields = keys.map((key) => shape[key]);
  const decode = (value: unknown): ObjectOut<S> => {
    const given = value as Record<string, unknown>;
    // Keys the contract does not name are kept for whoever reads them. A
    // record whose every key reads as it came is answered as it came; the
    // copy is made only once a key must change.
    let out: Record<string, unknown> | null = null;
    for (let index = 0; index < keys.length; index++) {
      const key = keys[index];
      const field = fields[index];
      const entry = given[key];
      let kept: unknown;
      if (entry === undefined || !field.accepts(entry)) {
        if (field.presence === "optional") {
          if (!Object.hasOwn(out ?? given, key)) continue;
          out ??= { ...given };
          delete out[key];
          continue;
        }
        kept = field.presence === "defaulted" ? field.fallbackValue!() : field.blank();
      } else {
        if (field.keeps) continue;
        kept = field.decode(entry);
        if (kept === entry) continue;
      }
      out ??= { ...given };
      out[key] = kept;
    }
    return (out ?? given) as ObjectOut<S>;
  };
  return {
    kind: "object",
    presence: "required",
    shape,
    strict,
    check(value, path, issues) {
      if (!isPlainObject(value)) {
        issue(issues, path, `${subject(path)} must be an object.`);
        return {} as ObjectOut<S>;
      }
      if (strict) {
        for (const key of Object.keys(value)) {
          if (!known.has(key)) issue(issues, at(path, key), `${key} is not accepted here.`);
        }
      }
      const out: Record<string, unknown> = {};
      for (const key of keys) {
        const field = shape[key];
        const entry = value[key];
        if (entry === undefined) {
          if (field.presence === "defaulted") out[key] = field.fallbackValue!();
          else if (field.presence === "required") issue(issues, at(path, key), `${key} is required.`);
          continue;
        }
        out[key] = field.check(entry, at(path, key), issues);
      }
      return out as ObjectOut<S>;
    },
    accepts: isPlainObject,
    decode,
    blank: () => decode({}),
  };
}

/** A body that drops keys it does not define (and a reply record). */
export function object<S extends Shape>(shape: S): ObjectSchema<S> {
  return buildObject(shape, false);
}

/** A body that is refused when it carries a key it does not define. */
export function strict<S extends Shape>(shape: S): ObjectSchema<S> {
  return buildObject(shape, true);
}

/** The record plus more keys ("Summary plus ..."); strictness is kept. */
export function extend<S extends Shape, T extends Shape>(base: ObjectSchema<S>, more: T): ObjectSchema<Simplify<Omit<S, keyof T> & T>> {
  return buildObject({ ...base.shape, ...more } as Simplify<Omit<S, keyof T> & T>, base.strict);
}

/** The record with only `keys`; strictness is kept. */
export function pick<S extends Shape, K extends keyof S & string>(base: ObjectSchema<S>, keys: readonly K[]): ObjectSchema<Pick<S, K>> {
  const shape = {} as Record<string, AnySchema>;
  for (const key of keys) shape[key] = base.shape[key];
  return buildObject(shape as Pick<S, K>, base.strict);
}

type Partialized<S extends Shape> = { readonly [K in keyof S]: Schema<Infer<S[K]>, Input<S[K]>, "optional"> };

/**
 * Every key optional and no defaults: a patch leaves what it does not carry
 * unchanged, so a create body's defaults must not creep into it.
 */
export function partial<S extends Shape>(base: ObjectSchema<S>): ObjectSchema<Partialized<S>> {
  const shape = {} as Record<string, AnySchema>;
  for (const [key, field] of Object.entries(base.shape)) shape[key] = optional(required(field));
  return buildObject(shape as Partialized<S>, base.strict);
}

/** The same keys, refusing unknown ones. */
export function strictOf<S extends Shape>(base: ObjectSchema<S>): ObjectSchema<S> {
  return buildObject(base.shape, true);
}

/** A schema with one more rule over the whole value, reported with `message`. */
export function refine<S extends AnySchema>(schema: S, rule: (value: Infer<S>) => boolean, message: string): S {
  return {
    ...schema,
    check(value: unknown, path: string, issues: Issue[]) {
      const before = issues.length;
      const out = schema.check(value, path, issues);
      if (issues.length === before && !rule(out)) issue(issues, path, message);
      return out;
    },
  };
}

type AnyObjectSchema = ObjectSchema<any>;

/**
 * One of several strict forms. With `discriminator` the form is picked by
 * that key's literal value (`from`, `withheld`); without, the first form the
 * value satisfies wins.
 */
export function oneOf<const F extends readonly [AnyObjectSchema, ...AnyObjectSchema[]]>(
  forms: F,
  options: { readonly discriminator?: string } = {},
): Schema<Infer<F[number]>, Input<F[number]>, "required"> {
  const key = options.discriminator;
  const formFor = (value: unknown): AnyObjectSchema | undefined => {
    if (!key || !isPlainObject(value)) return undefined;
    return forms.find((form) => (form.shape[key] as Partial<LiteralSchema<string | number | boolean>>)?.value === value[key]);
  };
  const satisfied = (value: unknown): AnyObjectSchema | undefined =>
    forms.find((form) => {
      const trial: Issue[] = [];
      form.check(value, "", trial);
      return trial.length === 0;
    });
  return leaf("oneOf", {
    check(value, path, issues) {
      if (!isPlainObject(value)) {
        issue(issues, path, `${subject(path)} must be an object.`);
        return {};
      }
      if (key) {
        const form = formFor(value);
        if (form) return form.check(value, path, issues);
        const allowed = forms.map((each) => JSON.stringify((each.shape[key] as LiteralSchema<string>).value));
        issue(issues, at(path, key), `${key} must be one of ${allowed.join(", ")}.`);
        return {};
      }
      let best: Issue[] | undefined;
      for (const form of forms) {
        const trial: Issue[] = [];
        const out = form.check(value, path, trial);
        if (trial.length === 0) return out;
        if (!best || trial.length < best.length) best = trial;
      }
      issues.push(...best!);
      return {};
    },
    accepts: isPlainObject,
    decode: (value) => (formFor(value) ?? satisfied(value) ?? forms[0]).decode(value),
    blank: () => forms[0].blank(),
  });
}

// ---------------------------------------------------------------------------
// The two operations

export type Validation<T> = { readonly ok: true; readonly value: T } | { readonly ok: false; readonly issues: readonly Issue[] };

/** Checks a request body against its schema, as the service does before it acts. */
export function validate<S extends AnySchema>(schema: S, value: unknown): Validation<Infer<S>> {
  const issues: Issue[] = [];
  if (value === undefined && schema.presence !== "required") {
    return { ok: true, value: schema.presence === "defaulted" ? schema.fallbackValue!() : undefined };
  }
  const kept = schema.check(value, "", issues);
  return issues.length === 0 ? { ok: true, value: kept } : { ok: false, issues };
}

/** Reads a reply. Never throws: what is missing or unreadable takes its default. */
export function read<S extends AnySchema>(schema: S, value: unknown): Infer<S> {
  try {
    return readValue(schema, value);
  } catch {
    return schema.blank();
  }
}
