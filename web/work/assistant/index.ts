// CONTEXT: web/work/assistant is the assistant's side of a case: the stream
// client and the agents (client.ts), the Ask AI panel with the answer laid
// out (AskAiPanel.tsx over the pure answerLayout.ts; the Word writer is loaded
// on first use), and the review queue of the agents' suggestions
// (ReviewQueue.tsx over review.ts). The window shows the panel through its
// parts and the queue as the "review" area.
// Imports: web/bridge, web/model, web/shell and its kit, the case-folder module
// of web/workspace. Other areas use only what this index exports.

import type { AreaEntry } from "../../shell";
import { ReviewQueue } from "./ReviewQueue";

export { AskAiPanel } from "./AskAiPanel";
export { agentCatalogue, askAssistant, assistantFocus, pollAgentJob, runAgent } from "./client";

export const reviewRegistry: Readonly<Record<string, AreaEntry>> = { review: { List: ReviewQueue } };
