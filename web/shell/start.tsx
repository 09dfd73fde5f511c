// What runs once in every window when its page loads: the theme, the context
// menu guard, the drag regions, then the root view chosen from the address,
// inside the query cache and a boundary that keeps a failed view from leaving
// the window blank.

import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { Component, StrictMode, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { errorMessage, installDragRegions } from "../bridge";
import { noWindowParts, WindowPartsProvider, type WindowParts } from "./areas/parts";
import { installContextMenuGuard } from "./contextMenu";
import { queryClient as windowQueryClient } from "./queryClient";
import { rootView } from "./routing";
import { initTheme } from "./theme";
import { RootViewElement } from "./views";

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

export function renderRoot(
  container: Element,
  search: string,
  client: QueryClient = windowQueryClient,
  parts: WindowParts = noWindowParts,
): Root {
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <QueryClientProvider client={client}>
        <WindowPartsProvider parts={parts}>
          <RootErrorBoundary>
            <RootViewElement route={rootView(search)} />
          </RootErrorBoundary>
        </WindowPartsProvider>
      </QueryClientProvider>
    </StrictMode>,
  );
  return root;
}

/** Starts the page; runs once per page load. `parts` are the areas' views and the case window's parts. */
export function startPage(parts: WindowParts = noWindowParts, container: Element | null = document.getElementById("root")): Root {
  initTheme();
  parts.start?.();
  installContextMenuGuard(window);
  installDragRegions(document);
  if (!container) throw new Error("The page has no #root element.");
  return renderRoot(container, window.location.search, windowQueryClient, parts);
}
