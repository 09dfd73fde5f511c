// The window's one query cache. A failed read is tried once more; a result is
// fresh for 15 seconds. Every request goes through the shell, so the browser's
// own online flag means nothing and must never hold a request back.

import { QueryClient } from "@tanstack/react-query";

export const queryStaleMs = 15_000;

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: 1, staleTime: queryStaleMs, networkMode: "always" },
      // Without this a write would wait for an "online" event that may never come.
      mutations: { networkMode: "always" },
    },
  });
}

export const queryClient = createQueryClient();
