// Small display pieces the authority views share. Service text reaches the
// page only as text children of these elements, never as markup.

import type { Piece } from "./text";
import type { Tone } from "./labels";

export function Pill({ tone, children, title }: { tone: Tone; children: string; title?: string }) {
  return (
    <span className={`pill ${tone}`} title={title}>
      {children}
    </span>
  );
}

/** Pieces of text with the marked ones highlighted. */
export function Marked({ pieces, className = "authority-hl" }: { pieces: readonly Piece[]; className?: string }) {
  return (
    <>
      {pieces.map((piece, index) =>
        piece.hit ? (
          <mark key={index} className={className}>
            {piece.text}
          </mark>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </>
  );
}

export function RelevanceBar({ relevance }: { relevance: number | undefined }) {
  if (relevance === undefined) return <span className="muted">—</span>;
  return (
    <span className="authority-relevance">
      <span className="authority-bar" aria-hidden>
        <span style={{ width: `${relevance}%` }} />
      </span>
      <span className="authority-num">{relevance}</span>
    </span>
  );
}

/** The first four characters of a date-time: its year. */
export function yearOf(decidedAt: string | null): string | null {
  return decidedAt ? decidedAt.slice(0, 4) : null;
}
