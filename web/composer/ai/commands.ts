// The composer's AI commands, in the order the panel offers them: what each
// needs before it can run, whether it proposes text for the document, and
// the hint and placeholder the panel shows.

import type { composer } from "../../model";

export type AiCommandKey = composer.AiCommand | "search";
export type AiNeeds = "instruction" | "selection" | "query" | "paragraph";

export interface AiCommandInfo {
  key: AiCommandKey;
  label: string;
  needs: AiNeeds;
  edits: boolean;
  hint: string;
  placeholder: string | null;
}

export const composerAiCommands: readonly AiCommandInfo[] = [
  { key: "draft", label: "Draft", needs: "instruction", edits: true, hint: "Drafted from the record and placed after the paragraph at the cursor.", placeholder: "What to draft" },
  { key: "rewrite", label: "Rewrite", needs: "selection", edits: true, hint: "Select text. Its facts and citations are kept.", placeholder: "How to change it (optional)" },
  { key: "persuasive", label: "More Persuasive", needs: "selection", edits: true, hint: "Select text. The same facts, argued harder.", placeholder: null },
  { key: "concise", label: "More Concise", needs: "selection", edits: true, hint: "Select text. The same facts, in fewer words.", placeholder: null },
  { key: "footnote", label: "Footnote", needs: "selection", edits: true, hint: "Select the sentence. A footnote citing the record behind it.", placeholder: null },
  { key: "supports", label: "Find Support", needs: "paragraph", edits: false, hint: "What in the record supports the paragraph at the cursor.", placeholder: null },
  { key: "contradicts", label: "Find Contradictions", needs: "paragraph", edits: false, hint: "What in the record cuts against the paragraph at the cursor.", placeholder: null },
  { key: "unsupported", label: "Unsupported Facts", needs: "paragraph", edits: false, hint: "Statements in the paragraph at the cursor the record does not support.", placeholder: null },
  { key: "ask", label: "Ask", needs: "instruction", edits: false, hint: "A question about the case, answered from the record.", placeholder: "Question" },
  { key: "search", label: "Deep Search", needs: "query", edits: false, hint: "Describe what you need to prove. The record is searched and each result explained.", placeholder: "What to find" },
];

const byKey = new Map(composerAiCommands.map((command) => [command.key, command]));

export function aiCommand(key: string | null | undefined): AiCommandInfo | null {
  return (key && byKey.get(key as AiCommandKey)) || null;
}

/** The commands a user may run: editing ones only in an editable editor for a holder of "composer.edit". */
export function offeredAiCommands(mayEdit: boolean): AiCommandInfo[] {
  return composerAiCommands.filter((command) => mayEdit || !command.edits);
}

/** Draft and footnote add text; the other editing commands replace the selection. */
export function replacesSelection(key: AiCommandKey): boolean {
  return aiCommand(key)?.edits === true && key !== "draft" && key !== "footnote";
}

/** The run button's text. */
export function aiRunLabel(key: AiCommandKey, busy: boolean): string {
  if (busy) return "Working…";
  if (key === "search") return "Search";
  if (key === "ask") return "Ask";
  return aiCommand(key)?.edits ? "Propose" : "Check";
}

/** Whether the run button is enabled for the input and selection at hand. */
export function aiRunEnabled(key: AiCommandKey, input: string, hasSelection: boolean): boolean {
  const command = aiCommand(key);
  if (!command) return false;
  switch (command.needs) {
    case "selection":
      return hasSelection;
    case "instruction":
      return input.trim().length >= 2;
    case "query":
      return input.trim().length >= 3;
    case "paragraph":
      return true;
  }
}
