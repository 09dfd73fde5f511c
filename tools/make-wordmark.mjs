// Draws the product wordmark as filled paths: a 5x7 block lettering of
// "QUORVA JYX" beside an accent tile. Run once; the SVGs are committed.
import { writeFileSync } from "node:fs";

const glyphs = {
  Q: ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
  U: ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
  O: ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
  R: ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
  V: ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
  A: ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
  J: ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
  Y: ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
  X: ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
  " ": ["00000", "00000", "00000", "00000", "00000", "00000", "00000"],
};
const cell = 5.2;
function lettering(text, x0, y0) {
  let d = "";
  let x = x0;
  for (const ch of text) {
    glyphs[ch].forEach((row, r) =>
      [...row].forEach((on, c) => {
        if (on === "1") d += `M${(x + c * cell).toFixed(2)} ${(y0 + r * cell).toFixed(2)}h${cell}v${cell}h-${cell}z`;
      }),
    );
    x += cell * (ch === " " ? 3 : 6.2);
  }
  return d;
}
function svg(ink, detail) {
  const tile = "M8 22.28h110a10 10 0 0 1 10 10v90a10 10 0 0 1-10 10H8a10 10 0 0 1-10-10v-90a10 10 0 0 1 10-10z";
  const mark = "M38 52.28h50v50H38z";
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 472.89 154.57" role="img" aria-label="Quorva Jyx">
<path fill="#2a4053" d="${tile}"/>
<path fill="${detail}" d="${mark}"/>
<path fill="${ink}" d="${lettering("QUORVA JYX", 146, 59.1)}"/>
</svg>
`;
}
writeFileSync(new URL("../web/public/brand/quorva-jyx-logo.svg", import.meta.url), svg("#000", "#fff"));
writeFileSync(new URL("../web/public/brand/quorva-jyx-logo-dark.svg", import.meta.url), svg("#fff", "#fff"));
