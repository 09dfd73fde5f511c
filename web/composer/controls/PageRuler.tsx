// The ruler over the paper: the page's width at the window's zoom, the
// margins shaded, a tick every eighth of an inch and a stop at each margin.
// A picture only: screen readers skip it and the mouse goes through it.

import type { CourtFormatRecord } from "../formats";

const pixelsPerInch = 96;
export const rulerHeight = 22;

export interface RulerTick {
  x: number;
  height: number;
}

export interface RulerMarks {
  width: number;
  leftMargin: number;
  rightMargin: number;
  ticks: RulerTick[];
  numbers: { x: number; label: string }[];
}

function tickHeight(eighth: number): number {
  if (eighth % 8 === 0) return 9;
  if (eighth % 4 === 0) return 6;
  if (eighth % 2 === 0) return 4;
  return 2;
}

export function rulerMarks(format: CourtFormatRecord, zoom: number): RulerMarks {
  const inch = pixelsPerInch * zoom;
  const widthIn = format.page.widthIn;
  const ticks: RulerTick[] = [];
  // The small allowance keeps a width such as 8.5 from losing its last tick to rounding.
  const eighths = Math.floor(widthIn * 8 + 1e-9);
  for (let eighth = 0; eighth <= eighths; eighth += 1) ticks.push({ x: (eighth / 8) * inch, height: tickHeight(eighth) });
  const numbers: RulerMarks["numbers"] = [];
  for (let whole = 1; whole < widthIn; whole += 1) numbers.push({ x: whole * inch, label: String(whole) });
  return {
    width: widthIn * inch,
    leftMargin: format.margins.leftIn * inch,
    rightMargin: format.margins.rightIn * inch,
    ticks,
    numbers,
  };
}

function MarginStop({ x }: { x: number }) {
  return <polygon className="composer-ruler-stop" points={`${x - 5},0 ${x + 5},0 ${x},7`} />;
}

export interface PageRulerProps {
  format: CourtFormatRecord;
  zoom: number;
}

export function PageRuler({ format, zoom }: PageRulerProps) {
  const marks = rulerMarks(format, zoom);
  const rightEdge = marks.width - marks.rightMargin;
  return (
    <svg
      className="composer-ruler"
      width={marks.width}
      height={rulerHeight}
      viewBox={`0 0 ${marks.width} ${rulerHeight}`}
      aria-hidden="true"
      data-testid="composer-ruler"
    >
      <rect x={0} y={0} width={marks.width} height={rulerHeight} fill="#ffffff" />
      <rect className="composer-ruler-margin" x={0} y={0} width={marks.leftMargin} height={rulerHeight} fill="#dfe4e9" />
      <rect className="composer-ruler-margin" x={rightEdge} y={0} width={marks.rightMargin} height={rulerHeight} fill="#dfe4e9" />
      <g stroke="#7b8794" strokeWidth={1}>
        {marks.ticks.map((tick) => (
          <line key={tick.x} className="composer-ruler-tick" x1={tick.x + 0.5} x2={tick.x + 0.5} y1={rulerHeight} y2={rulerHeight - tick.height} />
        ))}
      </g>
      {marks.numbers.map((number) => (
        <text key={number.label} className="composer-ruler-number" x={number.x} y={11} textAnchor="middle" dominantBaseline="central" fill="#4f5b67">
          {number.label}
        </text>
      ))}
      <MarginStop x={marks.leftMargin} />
      <MarginStop x={rightEdge} />
    </svg>
  );
}
