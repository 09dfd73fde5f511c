// One case chosen in the Authority panel: its citation as it would be
// inserted, with the pin of the paragraph the writer picked, and its
// opinions to pick a paragraph and a quotation from.

import { ArrowLeft, ExternalLink } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { errorMessage } from "../../../bridge";
import { useAuthority, type AuthorityDetail, type Opinion } from "../../../work/authority";
import { authoritySnapshot, formatCaseCitation, insertAuthorityCite, pinForParagraph, type FormattedCitation } from "../../cite";
import type { PanelHost } from "../../window/slots";
import { PanelEmpty } from "../shared";
import { standingTone } from "./tones";

/** The opinion's button text: its kind as the writer cites it. */
export function opinionButtonLabel(kind: string): string {
  const lower = kind.toLowerCase();
  if (lower.includes("dissent")) return "Dissent";
  if (lower.includes("concurrence")) return "Concurrence";
  return "Opinion";
}

interface Picked {
  paragraph: number;
  /** The text selected inside that paragraph when the mouse was released, trimmed. */
  quote: string | null;
}

export interface AuthorityCasePanelProps {
  host: PanelHost;
  authorityId: string;
  onBack: () => void;
}

export function AuthorityCasePanel({ host, authorityId, onBack }: AuthorityCasePanelProps) {
  const { ctx } = host;
  const query = useAuthority(ctx.matterId, authorityId);
  const detail = query.isPlaceholderData ? undefined : query.data;
  const notFound = query.isError && isMissing(query.error);
  return (
    <div className="composer-pn composer-pn-authority-case">
      <div className="composer-pn-bar">
        <button type="button" className="btn secondary composer-pn-small" onClick={onBack}>
          <ArrowLeft className="i" aria-hidden /> Back
        </button>
        <h3 className="composer-pn-title">Case</h3>
        <button
          type="button"
          className="btn secondary composer-pn-small composer-pn-bar-end"
          onClick={() => ctx.openItem("authority", authorityId, detail?.title || "Authority")}
        >
          <ExternalLink className="i" aria-hidden /> Open in Authority
        </button>
      </div>
      {detail ? (
        <CaseBody key={detail.id} host={host} detail={detail} />
      ) : query.isError ? (
        <PanelEmpty>{notFound ? "Not found" : errorMessage(query.error)}</PanelEmpty>
      ) : (
        <PanelEmpty>Opening…</PanelEmpty>
      )}
    </div>
  );
}

function isMissing(error: unknown): boolean {
  const failure = error as { status?: unknown; code?: unknown } | null;
  return failure?.status === 404 || failure?.code === "not_found";
}

function CaseBody({ host, detail }: { host: PanelHost; detail: AuthorityDetail }) {
  const [opinionIndex, setOpinionIndex] = useState(0);
  const [picked, setPicked] = useState<Picked | null>(null);
  const opinion: Opinion | undefined = detail.opinions[opinionIndex];
  const pin = picked ? pinForParagraph(detail, opinionIndex, picked.paragraph) : null;
  const citation = formatCaseCitation(authoritySnapshot(detail), { pin });
  const canInsert = host.canEdit && host.ctx.can("composer.edit");
  const year = detail.decidedAt?.slice(0, 4) ?? "";
  const place = [detail.court ?? "", year].filter((part) => part !== "").join(" · ");

  const insert = (quote: string | null) =>
    insertAuthorityCite(host.editor, detail, { opinionId: opinion?.id ?? null, paragraph: picked?.paragraph ?? null, pin, quote });

  const chooseOpinion = (index: number) => {
    setOpinionIndex(index);
    setPicked(null);
  };

  return (
    <>
      <div className="composer-pn-authority-head">
        <div className="composer-pn-authority-title">{detail.title}</div>
        {place !== "" ? <div className="composer-pn-meta">{place}</div> : null}
        <span className={"pill " + standingTone(detail.standing.weight)}>{detail.standing.label}</span>
      </div>
      <div className="composer-pn-card composer-pn-authority-preview" aria-label="Citation">
        <CitationText citation={citation} />
        {citation.missing.length > 0 ? <div className="composer-pn-authority-missing">{`Missing: ${citation.missing.join(", ")}`}</div> : null}
        {canInsert ? (
          <div className="composer-pn-buttons">
            <button type="button" className="btn composer-pn-small" onClick={() => insert(null)}>
              Insert Citation
            </button>
            {picked?.quote ? (
              <button type="button" className="btn composer-pn-small" onClick={() => insert(picked.quote)}>
                Insert Quotation
              </button>
            ) : null}
          </div>
        ) : null}
      </div>
      {detail.opinions.length > 1 ? (
        <div className="composer-pn-choice" role="group" aria-label="Opinions">
          {detail.opinions.map((candidate, index) => (
            <button
              type="button"
              key={candidate.id}
              className={"btn secondary composer-pn-small" + (index === opinionIndex ? " on" : "")}
              aria-pressed={index === opinionIndex}
              onClick={() => chooseOpinion(index)}
            >
              {opinionButtonLabel(candidate.kind)}
            </button>
          ))}
        </div>
      ) : null}
      {opinion ? <OpinionText opinion={opinion} picked={picked?.paragraph ?? null} onPick={setPicked} /> : null}
    </>
  );
}

/** The citation's text with the case name (or "Id.") in italics. */
function CitationText({ citation }: { citation: FormattedCitation }) {
  const { text, name } = citation;
  if (!name || name.end <= name.start) return <div className="composer-pn-authority-cite">{text}</div>;
  return (
    <div className="composer-pn-authority-cite">
      {text.slice(0, name.start)}
      <i>{text.slice(name.start, name.end)}</i>
      {text.slice(name.end)}
    </div>
  );
}

/** The page's selected text, trimmed, when all of it lies inside `within`; else null. */
function selectedTextIn(within: Element): string | null {
  const selection = within.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  if (!within.contains(range.startContainer) || !within.contains(range.endContainer)) return null;
  const text = selection.toString().trim();
  return text === "" ? null : text;
}

function OpinionText({ opinion, picked, onPick }: { opinion: Opinion; picked: number | null; onPick: (picked: Picked) => void }) {
  const texts = useRef<(HTMLSpanElement | null)[]>([]);
  const pick = (index: number, withQuote: boolean) => {
    const text = texts.current[index];
    onPick({ paragraph: index, quote: withQuote && text ? selectedTextIn(text) : null });
  };
  const onKey = (event: KeyboardEvent, index: number) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    pick(index, false);
  };
  return (
    <div className="composer-pn-opinion">
      {opinion.paragraphs.map((paragraph, index) => {
        const firstPage = paragraph.p?.[0]?.[1];
        return (
          <p
            key={index}
            className={"composer-pn-opinion-para" + (index === picked ? " sel" : "")}
            data-para={index}
            tabIndex={0}
            aria-current={index === picked ? "true" : undefined}
            onMouseUp={() => pick(index, true)}
            onKeyDown={(event) => onKey(event, index)}
          >
            {firstPage ? <span className="composer-pn-star">{`*${firstPage}`}</span> : null}
            <span
              className="selectable"
              ref={(element) => {
                texts.current[index] = element;
              }}
            >
              {paragraph.t}
            </span>
          </p>
        );
      })}
    </div>
  );
}
