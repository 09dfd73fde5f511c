// What runs once in every window when its page loads: the theme, the context
// menu guard, the drag regions, then the root view chosen from the address,
// inside the query cache and a boundary that keeps a failed view from leaving
// the window blank.

import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { Component, StrictMode, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { errorMessage, installDragRegions } from "../bridge";
import { noWindowParts, WindowPartsProvider, type WindowParts } from "./areas/parts";
import { installCloseGuard } from "./closeGuard";
import { installContextMenuGuard } from "./contextMenu";
import { keepQueriesFresh } from "./freshness";
import { followConnection, queryClient as windowQueryClient } from "./queryClient";
import { rootView } from "./routing";
import { initTheme } from "./theme";
import { RootViewElement, showsWindowParts } from "./views";

export const viewFailedSentence = "This window ran into a problem.";

class RootErrorBoundary extends Component<{ children: ReactNode }, { failure: unknown; failed: boolean }> {
  state = { failure: null as unknown, failed: false };

  static getDerivedStateFromError(failure: unknown) {
    return { failure, failed: true };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <main className="placeholder" role="alert">
        <h1>{viewFailedSentence}</h1>
        <p className="selectable">{errorMessage(this.state.failure, "").trim()}</p>
        <button type="button" onClick={() => window.location.reload()}>
          Reload
        </button>
      </main>
    );
  }
}

function rootTree(search: string, client: QueryClient, parts: WindowParts, failure?: { reason: unknown }): ReactNode {
  return (
    <StrictMode>
      <QueryClientProvider client={client}>
        <WindowPartsProvider parts={parts}>
          <RootErrorBoundary>{failure ? <Failed reason={failure.reason} /> : <RootViewElement route={rootView(search)} />}</RootErrorBoundary>
        </WindowPartsProvider>
      </QueryClientProvider>
    </StrictMode>
  );
}

/** Hands a failure to load the window's parts to the boundary, which shows it as a failed view. */
function Failed({ reason }: { reason: unknown }): never {
  throw reason;
}

export function renderRoot(
  container: Element,
  search: string,
  client: QueryClient = windowQueryClient,
  parts: WindowParts = noWindowParts,
): Root {
  const root = createRoot(container);
  root.render(rootTree(search, client, parts));
  return root;
}

/**
 * The windows' parts, or a loader of them: the areas' code is then loaded only
 * by a window that shows areas, so the launcher, the first window, paints
 * without it.
 */
export type WindowPartsSource = WindowParts | (() => Promise<WindowParts>);

/** Starts the page; runs once per page load. `parts` are the areas' views and the case window's parts. */
export function startPage(parts: WindowPartsSource = noWindowParts, container: Element | null = document.getElementById("root")): Root {
  initTheme();
  if (typeof parts !== "function") parts.start?.();
  installContextMenuGuard(window);
  installDragRegions(document);
  keepQueriesFresh(windowQueryClient);
  followConnection(windowQueryClient);
  installCloseGuard();
  if (!container) throw new Error("The page has no #root element.");
  const search = window.location.search;
  if (typeof parts !== "function") return renderRoot(container, search, windowQueryClient, parts);
  if (!showsWindowParts(rootView(search))) return renderRoot(container, search, windowQueryClient, noWindowParts);
  const root = createRoot(container);
  parts().then(
    (loaded) => {
      loaded.start?.();
      root.render(rootTree(search, windowQueryClient, loaded));
    },
    (reason: unknown) => root.render(rootTree(search, windowQueryClient, noWindowParts, { reason })),
  );
  return root;
}
