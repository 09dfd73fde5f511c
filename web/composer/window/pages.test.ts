import { describe, expect, it } from "vitest";
import { plainCourtFormat } from "../formats";
import { currentPage, fitZoom, pageBreakMarks, pageCount, paperStyle, stepZoom, textHeight } from "./pages";

const letter = plainCourtFormat; // 11 in high, one-inch margins: 9 in of text
const text = 9 * 96;

describe("pages", () => {
  it("counts pages from the text's height, with a mark numbered for each page that follows", () => {
    expect(textHeight(letter)).toBe(text);
    expect(pageCount(0, text)).toBe(1);
    expect(pageCount(text + 2, text)).toBe(1);
    expect(pageCount(text + 3, text)).toBe(2);
    const pages = pageCount(2.4 * text, text);
    expect(pages).toBe(3);
    expect(pageBreakMarks(letter, pages)).toEqual([
      { top: 96 + text, number: 2 },
      { top: 96 + 2 * text, number: 3 },
    ]);
    expect(pageBreakMarks(letter, 1)).toEqual([]);
  });

  it.each([
    ["the top of the paper", 0, 1, 1],
    ["30% of the view in page 2", 96 + text - 300 + 1, 1, 2],
    ["past the end", 100_000, 1, 3],
    ["page 2 at half zoom", (96 + text) * 0.5 - 300 + 1, 0.5, 2],
  ])("the current page at %s", (_name, scrollTop, zoom, page) => {
    // A 1,000 px view puts its probe 300 px down; the paper starts at the desk's 0.
    expect(currentPage({ scrollTop, viewHeight: 1000, paperTop: 0, zoom, format: letter, pages: 3 })).toBe(page);
  });

  it("steps zoom by a tenth between 50% and 200%, and fits the compact view between 0.4 and 1", () => {
    expect(stepZoom(1, 1)).toBe(1.1);
    expect(stepZoom(0.7, -1)).toBe(0.6);
    expect(stepZoom(0.5, -1)).toBe(0.5);
    expect(stepZoom(2, 1)).toBe(2);
    expect(stepZoom(1.3, 1)).toBe(1.4);
    expect(fitZoom(8.5 * 96 * 0.6 + 40, letter)).toBeCloseTo(0.6);
    expect(fitZoom(100, letter)).toBe(0.4);
    expect(fitZoom(5000, letter)).toBe(1);
  });

  it("lays out the paper in the court's size, margins, type and spacing, with a type face that can't break out of its rule", () => {
    const style = paperStyle({ ...letter, font: { family: 'Century"; color: red', sizePt: 14 }, bodySpacing: 2 }, 2);
    expect(style).toMatchObject({ width: "8.5in", padding: "1in 1in 1in 1in", fontSize: "14pt", "--composer-line": "2.3", minHeight: `${2 * 96 + 2 * text}px` });
    expect(style.fontFamily).toBe(`"Century color: red", "Times New Roman", Tinos, "Liberation Serif", serif`);
  });
});
