// A small checker for request bodies and query strings. Every route hands its input to `validate`
// (schemas.ts) by name, so the whole contract can later come from the shared data model without
// touching the routes.

export type Checked<T = unknown> = { ok: true; value: T } | { ok: false; message: string };

export interface Schema<T = unknown> {
  check(value: unknown, at: string): Checked<T>;
}

const ok = <T>(value: T): Checked<T> => ({ ok: true, value });
const fail = (message: string): Checked<never> => ({ ok: false, message });

function where(at: string): string {
  return at === "" ? "The body" : at;
}

function typeName(value: unknown): string {
  if (value === null) return "null";
  if (Array.isArray(value)) return "a list";
  return typeof value === "object" ? "an object" : `a ${typeof value}`;
}

// Length rules count characters (code points), not UTF-16 units.
function length(text: string): number {
  let count = 0;
  for (const _ of text) count += 1;
  return count;
}

export interface TextRules {
  min?: number;
  max?: number;
  trim?: boolean;
  pattern?: RegExp;
  // A rule message of the contract's own, used for every refusal of this field.
  message?: string;
}

export function text(rules: TextRules = {}): Schema<string> {
  return {
    check(value, at) {
      if (typeof value !== "string") return fail(rules.message ?? `${where(at)} must be text, not ${typeName(value)}.`);
      const stored = rules.trim ? value.trim() : value;
      const count = length(stored);
      const { min, max } = rules;
      if ((min !== undefined && count < min) || (max !== undefined && count > max)) {
        if (rules.message) return fail(rules.message);
        if (min !== undefined && max !== undefined) return fail(`${where(at)} must be ${min} to ${max} characters.`);
        if (min !== undefined) return fail(`${where(at)} must be at least ${min} characters.`);
        return fail(`${where(at)} must be at most ${max} characters.`);
      }
      if (rules.pattern && !rules.pattern.test(stored)) return fail(rules.message ?? `${where(at)} is not in the expected form.`);
      return ok(stored);
    },
  };
}

export interface IntegerRules {
  min?: number;
  max?: number;
  // Query parameters arrive as text and are converted before their rules apply.
  coerce?: boolean;
}

export function integer(rules: IntegerRules = {}): Schema<number> {
  return {
    check(value, at) {
      let number = value;
      if (rules.coerce && typeof value === "string" && /^-?\d+$/.test(value.trim())) number = Number(value.trim());
      if (typeof number !== "number" || !Number.isSafeInteger(number)) return fail(`${where(at)} must be a whole number.`);
      if (rules.min !== undefined && number < rules.min) return fail(`${where(at)} must be at least ${rules.min}.`);
      if (rules.max !== undefined && number > rules.max) return fail(`${where(at)} must be at most ${rules.max}.`);
      return ok(number);
    },
  };
}

export function number(rules: { min?: number; max?: number } = {}): Schema<number> {
  return {
    check(value, at) {
      if (typeof value !== "number" || !Number.isFinite(value)) return fail(`${where(at)} must be a number.`);
      if (rules.min !== undefined && value < rules.min) return fail(`${where(at)} must be at least ${rules.min}.`);
      if (rules.max !== undefined && value > rules.max) return fail(`${where(at)} must be at most ${rules.max}.`);
      return ok(value);
    },
  };
}

export function boolean(): Schema<boolean> {
  return {
    check(value, at) {
      return typeof value === "boolean" ? ok(value) : fail(`${where(at)} must be true or false.`);
    },
  };
}

export function oneOf<const V extends string>(values: readonly V[]): Schema<V> {
  return {
    check(value, at) {
      return typeof value === "string" && (values as readonly string[]).includes(value)
        ? ok(value as V)
        : fail(`${where(at)} must be one of ${values.join(", ")}.`);
    },
  };
}

export function list<T>(item: Schema<T>, rules: { max?: number } = {}): Schema<T[]> {
  return {
    check(value, at) {
      if (!Array.isArray(value)) return fail(`${where(at)} must be a list.`);
      if (rules.max !== undefined && value.length > rules.max) return fail(`${where(at)} may hold at most ${rules.max} entries.`);
      const out: T[] = [];
      for (let i = 0; i < value.length; i += 1) {
        const checked = item.check(value[i], `${at}[${i}]`);
        if (!checked.ok) return checked;
        out.push(checked.value);
      }
      return ok(out);
    },
  };
}

export function anyValue(): Schema<unknown> {
  return { check: (value) => ok(value) };
}

function isLeapYear(year: number): boolean {
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
}

function realDate(year: number, month: number, day: number): boolean {
  const days = [31, isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  return month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

const isoDatePattern = /^(\d{4})-(\d{2})-(\d{2})$/;
const isoDateTimePattern = /^(\d{4})-(\d{2})-(\d{2})T([01]\d|2[0-3]):([0-5]\d):([0-5]\d)(\.\d+)?(Z|[+-]([01]\d|2[0-3]):[0-5]\d)$/;

export function isoDate(): Schema<string> {
  return {
    check(value, at) {
      const match = typeof value === "string" ? isoDatePattern.exec(value) : null;
      if (!match || !realDate(Number(match[1]), Number(match[2]), Number(match[3]))) {
        return fail(`${where(at)} must be a calendar date written YYYY-MM-DD.`);
      }
      return ok(value as string);
    },
  };
}

export function isoDateTime(): Schema<string> {
  return {
    check(value, at) {
      const match = typeof value === "string" ? isoDateTimePattern.exec(value) : null;
      if (!match || !realDate(Number(match[1]), Number(match[2]), Number(match[3]))) {
        return fail(`${where(at)} must be a date and time with seconds and a zone, such as 2024-03-01T09:30:00Z.`);
      }
      return ok(value as string);
    },
  };
}

export type Presence = "required" | "optional" | "nullable" | "optional-nullable";

export interface Field {
  schema: Schema;
  presence: Presence;
  // Taken when a create body leaves the key out.
  default?: unknown;
}

export const required = (schema: Schema): Field => ({ schema, presence: "required" });
export const optional = (schema: Schema, fallback?: unknown): Field => ({ schema, presence: "optional", default: fallback });
export const nullable = (schema: Schema): Field => ({ schema, presence: "nullable" });
export const optionalNullable = (schema: Schema, fallback?: unknown): Field => ({
  schema,
  presence: "optional-nullable",
  default: fallback,
});

export interface ObjectRules {
  // Strict bodies refuse keys they do not define; the others drop them.
  strict?: boolean;
  // A rule over the whole object, after its fields passed; answers a message when it is broken.
  refine?: (value: Record<string, unknown>) => string | undefined;
}

export function object(fields: Record<string, Field>, rules: ObjectRules = {}): Schema<Record<string, unknown>> {
  return {
    check(value, at) {
      if (typeof value !== "object" || value === null || Array.isArray(value)) {
        return fail(`${where(at)} must be an object, not ${typeName(value)}.`);
      }
      const input = value as Record<string, unknown>;
      if (rules.strict) {
        const unknown = Object.keys(input).find((key) => !Object.hasOwn(fields, key));
        if (unknown !== undefined) return fail(`${where(at)} has a key it doesn't define: ${unknown}.`);
      }
      const out: Record<string, unknown> = {};
      for (const [key, field] of Object.entries(fields)) {
        const path = at === "" ? key : `${at}.${key}`;
        if (!Object.hasOwn(input, key) || input[key] === undefined) {
          if (field.presence === "required" || field.presence === "nullable") return fail(`${path} is required.`);
          if (field.default !== undefined) out[key] = field.default;
          continue;
        }
        const item = input[key];
        if (item === null) {
          if (field.presence === "nullable" || field.presence === "optional-nullable") {
            out[key] = null;
            continue;
          }
          return fail(`${path} may not be null.`);
        }
        const checked = field.schema.check(item, path);
        if (!checked.ok) return checked;
        out[key] = checked.value;
      }
      const broken = rules.refine?.(out);
      return broken === undefined ? ok(out) : fail(broken);
    },
  };
}

// One of several object forms, picked by the text of a tag key.
export function tagged(tag: string, forms: Record<string, Schema<Record<string, unknown>>>): Schema<Record<string, unknown>> {
  return {
    check(value, at) {
      const tagValue = typeof value === "object" && value !== null ? (value as Record<string, unknown>)[tag] : undefined;
      const form = typeof tagValue === "string" && Object.hasOwn(forms, tagValue) ? forms[tagValue] : undefined;
      if (!form) return fail(`${at === "" ? tag : `${at}.${tag}`} must be one of ${Object.keys(forms).join(", ")}.`);
      const rest = { ...(value as Record<string, unknown>) };
      delete rest[tag];
      const checked = form.check(rest, at);
      return checked.ok ? ok({ [tag]: tagValue, ...checked.value }) : checked;
    },
  };
}
