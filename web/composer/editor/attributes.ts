// Attribute specs for the composer's own nodes. Stored JSON carries values as
// they are; HTML (a copy inside the editor, a paste from elsewhere) carries
// them as data-* texts, and what is read from there is checked against the
// attribute's shape: a value of the wrong shape reads as the default.
import type { Attribute } from "@tiptap/core";
import { isRecord } from "../document";

function dataName(name: string): string {
  return "data-" + name.replace(/[A-Z]/g, (letter) => "-" + letter.toLowerCase());
}

/** What an attribute writes into HTML: its data-* text, or nothing when the value is absent. */
function writer<T>(name: string, shown: (value: unknown) => T | null, asText: (value: T) => string) {
  const key = dataName(name);
  return (attributes: Record<string, unknown>): Record<string, string> => {
    const value = shown(attributes[name]);
    return value === null ? {} : { [key]: asText(value) };
  };
}

const asString = (value: unknown): string | null => (typeof value === "string" ? value : null);
const same = (text: string) => text;

// Snapshots are written each time their node is drawn (twice as a paper
// opens) and copied: the JSON of one attribute object is made once.
const jsonTexts = new WeakMap<object, string>();

function jsonText(value: Record<string, unknown>): string {
  let text = jsonTexts.get(value);
  if (text === undefined) {
    text = JSON.stringify(value);
    jsonTexts.set(value, text);
  }
  return text;
}

/** A text attribute (null when absent). */
export function textAttribute(name: string, fallback: string | null = null): Attribute {
  return {
    default: fallback,
    parseHTML: (element) => element.getAttribute(dataName(name)) ?? fallback,
    renderHTML: writer(name, asString, same),
  };
}

/** One of a fixed set of texts. */
export function choiceAttribute(name: string, choices: readonly string[], fallback: string | null): Attribute {
  return {
    default: fallback,
    parseHTML: (element) => {
      const value = element.getAttribute(dataName(name));
      return value !== null && choices.includes(value) ? value : fallback;
    },
    renderHTML: writer(name, asString, same),
  };
}

/** A finite number, kept whole when `whole`. */
export function numberAttribute(name: string, whole: boolean): Attribute {
  return {
    default: null,
    parseHTML: (element) => {
      const text = element.getAttribute(dataName(name));
      if (text === null || text.trim() === "") return null;
      const value = Number(text);
      return Number.isFinite(value) && (!whole || Number.isInteger(value)) ? value : null;
    },
    renderHTML: writer(name, (value) => (typeof value === "number" ? value : null), String),
  };
}

export function booleanAttribute(name: string, fallback: boolean): Attribute {
  return {
    default: fallback,
    parseHTML: (element) => {
      const value = element.getAttribute(dataName(name));
      return value === "true" ? true : value === "false" ? false : fallback;
    },
    renderHTML: writer(name, (value) => (typeof value === "boolean" ? value : null), String),
  };
}

/**
 * An object attribute, written as JSON (a plain HTML attribute would turn it
 * into "[object Object]"). What fails to parse, or is no plain object, or
 * fails `check`, reads as the default.
 */
export function objectAttribute(
  name: string,
  fallback: () => Record<string, unknown> | null,
  check: (value: Record<string, unknown>) => boolean = () => true,
): Attribute {
  return {
    default: fallback(),
    parseHTML: (element) => {
      const text = element.getAttribute(dataName(name));
      if (text === null) return fallback();
      try {
        const value: unknown = JSON.parse(text);
        return isRecord(value) && check(value) ? value : fallback();
      } catch {
        return fallback();
      }
    },
    renderHTML: writer(name, (value) => (isRecord(value) ? value : null), jsonText),
  };
}

/** Field key to text, as caption and signature overrides keep them. */
export function isTextRecord(value: Record<string, unknown>): boolean {
  return Object.values(value).every((entry) => typeof entry === "string");
}
