// happy-dom lays nothing out: views with a data grid get a viewport on every
// element so the virtualizer draws rows and the grid measures a width. Call
// once at the top of a test file. Never imported by the application.

import { afterAll, beforeAll } from "vitest";

export function giveElementsAViewport(layout = { clientHeight: 600, clientWidth: 1000 }): void {
  const saved: Record<string, PropertyDescriptor | undefined> = {};
  beforeAll(() => {
    for (const [name, value] of Object.entries(layout)) {
      saved[name] = Object.getOwnPropertyDescriptor(HTMLElement.prototype, name);
      Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
    }
  });
  afterAll(() => {
    for (const [name, descriptor] of Object.entries(saved)) {
      if (descriptor) Object.defineProperty(HTMLElement.prototype, name, descriptor);
    }
  });
}
