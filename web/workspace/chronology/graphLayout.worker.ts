// The case graph's layout, run in a worker of its own: the page posts the
// nodes with a number and gets their positions back under the same number.

import { answerLayout, type LayoutRequest } from "./graphModel";

const scope = self as unknown as { onmessage: ((event: MessageEvent<LayoutRequest>) => void) | null; postMessage(message: unknown): void };
scope.onmessage = (event) => scope.postMessage(answerLayout(event.data));
