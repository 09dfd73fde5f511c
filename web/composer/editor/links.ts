import { Extension } from "@tiptap/core";
import { Plugin } from "@tiptap/pm/state";

const safeProtocols: ReadonlySet<string> = new Set(["http:", "https:", "mailto:"]);

/** Whether a link may point here: only web and mail addresses, never script, file or app links. */
export function isSafeHref(href: unknown): href is string {
  if (typeof href !== "string" || href.trim() === "") return false;
  try {
    return safeProtocols.has(new URL(href.trim()).protocol);
  } catch {
    return false;
  }
}

/**
 * A click on a link in the paper never follows it: while the paper is read-only
 * the browser would otherwise open the address in the program's own window.
 */
export const linkClicks = Extension.create({
  name: "linkClicks",

  addProseMirrorPlugins() {
    return [
      new Plugin({
        props: {
          handleDOMEvents: {
            click: (_view, event) => {
              if (event.target instanceof Element && event.target.closest("a[href]")) event.preventDefault();
              return false;
            },
            auxclick: (_view, event) => {
              if (event.target instanceof Element && event.target.closest("a[href]")) event.preventDefault();
              return false;
            },
          },
        },
      }),
    ];
  },
});
