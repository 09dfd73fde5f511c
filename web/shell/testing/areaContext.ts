// An area context for view tests: every call recorded, capabilities from a list.
// Never imported by the application.

import { vi } from "vitest";
import type { AreaContext } from "../areas/registry";

export function testAreaContext(overrides: Partial<AreaContext> & { capabilities?: readonly string[] } = {}): AreaContext {
  const { capabilities = [], ...rest } = overrides;
  return {
    matterId: "m-harrow",
    openArea: vi.fn(),
    openItem: vi.fn(),
    openWindow: vi.fn(),
    quickLook: vi.fn(),
    inspector: true,
    toggleInspector: vi.fn(),
    setStatus: vi.fn(),
    can: (capability: string) => capabilities.includes(capability),
    readOnly: false,
    askAi: vi.fn(),
    ...rest,
  };
}
