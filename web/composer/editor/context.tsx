import { createContext, useContext } from "react";
import type { CourtFormatRecord } from "../formats";

/** The matter's data for papers, read so that absent fields are empty. */
export interface CaseData {
  court: string | null;
  division: string | null;
  caseNumber: string | null;
  judge: string | null;
  magistrate: string | null;
  plaintiffs: string[];
  defendants: string[];
  juryDemand: boolean;
  attorneys: { id: string; name: string; barNumber: string; phone: string; email: string }[];
  defaultSignerId: string | null;
  firm: { name: string; address: string; phone: string };
  representing: string | null;
}

/** The present record of a cited evidence item. */
export interface EvidenceNow {
  state: "present" | "deleted" | "restricted";
  code: string | null;
  title: string | null;
  batesBegin: string | null;
  batesEnd: string | null;
  privilege: string | null;
  confidentiality: string | null;
}

export type CiteForm = "full" | "short" | "id";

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
