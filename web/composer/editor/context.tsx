import { createContext, useContext } from "react";
import type { CaseData, CiteForm, EvidenceNow } from "../cite";
import type { CourtFormatRecord } from "../formats";

/** How a citation view hands its node back to the window: to change or delete it in place. */
export interface NodeEdits {
  update?: (attrs: Record<string, unknown>) => void;
  remove?: () => void;
}

export interface OpenEvidenceRequest extends NodeEdits {
  evidenceId: string;
  attrs: Record<string, unknown>;
  kind: "cite" | "footnote";
}

export interface OpenAuthorityRequest extends NodeEdits {
  attrs: Record<string, unknown>;
}

/** What every node view reaches of the matter and the editor window. */
export interface ComposerContextValue {
  caseData: CaseData;
  title: string;
  format: CourtFormatRecord;
  editable: boolean;
  /** Evidence id to exhibit label, for the document's exhibits. */
  exhibits: Record<string, string>;
  evidenceNow: Record<string, EvidenceNow>;
  openEvidence: (request: OpenEvidenceRequest) => void;
  /** Citation id to its form, numbered over the whole document. */
  citeForms: Record<string, CiteForm>;
  openAuthority: (request: OpenAuthorityRequest) => void;
}

export const ComposerContext = createContext<ComposerContextValue | null>(null);

export const missingComposerContext = "Composer views need a ComposerContext.";

export function useComposer(): ComposerContextValue {
  const value = useContext(ComposerContext);
  if (value === null) throw new Error(missingComposerContext);
  return value;
}
