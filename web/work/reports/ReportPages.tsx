// A report laid out on letter pages: a hidden copy at the page's content
// width is measured (again once the fonts are in), `paginate` decides the
// pages, and the same pages are drawn on the desk and, for printing, in a
// container at the end of the document with its own @page rule.

import { memo, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { Report, ReportTable } from "../../model/reports";
import { isWideReport, reportCharPx, reportColumnWidths } from "./catalog";
import { marginPx, pageSize, paginate, type Block, type Measured } from "./paginate";

export const emptyTableText = "No records in this category.";
export const workProductLegend = "Attorney work product — do not produce.";

// One pass over the measuring copy: every marked element's height by its mark.
function measure(root: HTMLElement, report: Report): Measured {
  const heights = new Map<string, number>();
  for (const element of root.querySelectorAll<HTMLElement>("[data-measure]")) heights.set(element.dataset.measure!, element.getBoundingClientRect().height);
  const height = (mark: string) => heights.get(mark) ?? 0;
  return {
    head: height("head"),
    tables: report.tables.map((table, t) => ({
      caption: height(`caption-${t}`),
      header: height(`header-${t}`),
      rows: table.rows.map((_, r) => height(`row-${t}-${r}`)),
      note: height(`note-${t}`),
      empty: height(`empty-${t}`),
    })),
  };
}

const cellText = (cell: string | number | null | undefined) => (cell == null ? "" : String(cell));

function Head({ report, caption }: { report: Report; caption: string }) {
  return (
    <div className="reports-head">
      <h1 className="reports-title">{report.title}</h1>
      <div className="reports-caption">{caption}</div>
      {report.workProduct && <div className="reports-legend">{workProductLegend}</div>}
    </div>
  );
}

function Cells({ table, row }: { table: ReportTable; row: readonly (string | number | null)[] }) {
  // Rows with more cells than columns are cut to the columns; fewer are padded.
  return (
    <>
      {table.columns.map((_, c) => (
        <td key={c}>{cellText(row[c])}</td>
      ))}
    </>
  );
}

function TableBlock({ table, widths, from, to, measureRows }: { table: ReportTable; widths: string[]; from: number; to: number; measureRows?: number }) {
  return (
    <table className="reports-table">
      <colgroup>
        {widths.map((width, c) => (
          <col key={c} style={{ width }} />
        ))}
      </colgroup>
      <thead>
        <tr data-measure={measureRows !== undefined ? `header-${measureRows}` : undefined}>
          {table.columns.map((column, c) => (
            <th key={c}>{column}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {table.rows.slice(from, to).map((row, r) => (
          <tr key={from + r} data-measure={measureRows !== undefined ? `row-${measureRows}-${from + r}` : undefined}>
            <Cells table={table} row={row} />
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function BlockView({ block, report, caption, widths }: { block: Block; report: Report; caption: string; widths: string[][] }) {
  if (block.type === "head") return <Head report={report} caption={caption} />;
  const table = report.tables[block.table];
  if (block.type === "caption") return <h2 className="reports-table-caption">{table.caption}</h2>;
  if (block.type === "empty") return <p className="reports-empty">{emptyTableText}</p>;
  if (block.type === "note") return <p className="reports-note">{table.note}</p>;
  return <TableBlock table={table} widths={widths[block.table]} from={block.from} to={block.to} />;
}

interface PageProps {
  blocks: Block[];
  number: number;
  total: number;
  report: Report;
  caption: string;
  size: { width: number; height: number };
  widths: string[][];
}

function Page({ blocks, number, total, report, caption, size, widths }: PageProps) {
  return (
    <div className="reports-page" style={{ width: size.width, height: size.height }} data-page={number}>
      <div className="reports-run top">
        <span>{caption}</span>
        <span>{report.workProduct ? "Attorney work product" : ""}</span>
      </div>
      <div className="reports-content" style={{ inset: marginPx }}>
        {blocks.map((block, index) => (
          <BlockView key={index} block={block} report={report} caption={caption} widths={widths} />
        ))}
      </div>
      <div className="reports-run bottom">
        <span>{report.title}</span>
        <span>
          Page {number} of {total}
        </span>
      </div>
    </div>
  );
}

export interface ReportPagesProps {
  report: Report;
  caption: string;
  /** Per cent. */
  zoom: number;
  print: boolean;
}

// A long report is thousands of rows drawn three times (measured, on the desk,
// for printing): the toolbar's own changes (a file being saved) leave them be.
export const ReportPages = memo(function ReportPages({ report, caption, zoom, print }: ReportPagesProps) {
  const wide = isWideReport(report);
  const size = pageSize(wide);
  const contentWidth = size.width - 2 * marginPx;
  const contentHeight = size.height - 2 * marginPx;
  const measurer = useRef<HTMLDivElement>(null);
  const [measured, setMeasured] = useState<Measured | null>(null);
  // Once per report: each page's tables take their widths from the whole table.
  const widths = useMemo(() => report.tables.map((table) => reportColumnWidths(table, contentWidth / reportCharPx)), [report, contentWidth]);

  useLayoutEffect(() => {
    let live = true;
    const root = measurer.current;
    if (!root) return;
    setMeasured(measure(root, report));
    // Text set in a font still loading is measured again once it has come.
    void document.fonts?.ready.then(() => {
      if (live && measurer.current) setMeasured(measure(measurer.current, report));
    });
    return () => {
      live = false;
    };
  }, [report, caption, contentWidth]);

  const pages = useMemo(
    () =>
      measured
        ? paginate(
            measured,
            report.tables.map((table) => ({ caption: !!table.caption, rows: table.rows.length, note: !!table.note })),
            contentHeight,
          )
        : [],
    [measured, report, contentHeight],
  );

  useLayoutEffect(() => {
    if (pages.length > 0) performance.mark("report-pages");
  }, [pages]);

  const drawn = (key: string): ReactNode =>
    pages.map((blocks, index) => <Page key={`${key}-${index}`} blocks={blocks} number={index + 1} total={pages.length} report={report} caption={caption} size={size} widths={widths} />);

  return (
    <div className="reports-desk" data-wide={wide || undefined}>
      <div className="reports-measure" ref={measurer} style={{ width: contentWidth }} aria-hidden>
        <div data-measure="head">
          <Head report={report} caption={caption} />
        </div>
        {report.tables.map((table, t) => (
          <div key={t}>
            {table.caption && (
              <h2 className="reports-table-caption" data-measure={`caption-${t}`}>
                {table.caption}
              </h2>
            )}
            <TableBlock table={table} widths={widths[t]} from={0} to={table.rows.length} measureRows={t} />
            <p className="reports-empty" data-measure={`empty-${t}`}>
              {emptyTableText}
            </p>
            {table.note && (
              <p className="reports-note" data-measure={`note-${t}`}>
                {table.note}
              </p>
            )}
          </div>
        ))}
      </div>
      <div className="reports-stack" style={{ zoom: zoom / 100 }} data-testid="report-pages" data-pages={pages.length}>
        {drawn("screen")}
      </div>
      {print &&
        createPortal(
          <div className="reports-print">
            <style>{`@page { size: letter ${wide ? "landscape" : "portrait"}; margin: 0; }`}</style>
            {drawn("print")}
          </div>,
          document.body,
        )}
    </div>
  );
});
