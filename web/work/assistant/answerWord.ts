// The answer as a Word document. Loaded on first use, so the writer stays out
// of the window's first chunk.

import { Document, HeadingLevel, Packer, Paragraph, TextRun } from "docx";
import { xmlText as clean } from "../../shell/kit";
import { aiReviewFooter, answerSegments, type Answer } from "./answerLayout";

const chipColour = "1F4E79";

export async function answerToWord(question: string, answer: Answer): Promise<Uint8Array> {
  const children: Paragraph[] = [new Paragraph({ heading: HeadingLevel.HEADING_1, children: [new TextRun(clean(question.trim()))] })];
  for (const laid of answerSegments(answer)) {
    if (laid.showHeading) children.push(new Paragraph({ heading: HeadingLevel.HEADING_2, children: [new TextRun(laid.heading)] }));
    const paragraphs = laid.paragraphs.length > 0 ? laid.paragraphs : [[]];
    paragraphs.forEach((runs, index) => {
      const parts = runs.map((run, at) =>
        run.type === "text"
          ? new TextRun(clean(run.text))
          : new TextRun({ text: clean(`${at > 0 && runs[at - 1].type === "chip" ? " " : ""}[${run.label}]`), color: chipColour }),
      );
      if (index === paragraphs.length - 1 && laid.trailing.length > 0) {
        parts.push(new TextRun({ text: clean(` ${laid.trailing.map((citation) => `[${citation.label}]`).join(" ")}`), color: chipColour }));
      }
      children.push(new Paragraph({ spacing: { after: 160, line: 300 }, children: parts }));
    });
  }
  if (answer.missing) {
    children.push(new Paragraph({ heading: HeadingLevel.HEADING_2, children: [new TextRun("Not in the record")] }));
    children.push(new Paragraph({ spacing: { after: 160 }, children: [new TextRun(clean(answer.missing))] }));
  }
  children.push(new Paragraph({ spacing: { before: 240 }, children: [new TextRun({ text: aiReviewFooter, italics: true, color: "5B3FA8" })] }));
  const document = new Document({
    styles: { default: { document: { run: { font: "Calibri", size: 22 } } } },
    sections: [{ children }],
  });
  return new Uint8Array(await Packer.toArrayBuffer(document));
}
