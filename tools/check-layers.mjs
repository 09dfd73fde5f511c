// Keeps the layers of both halves apart: node tools/check-layers.mjs [root]
//
// Native shell (src/), from the #include lines, bottom to top:
//   framework                  the platform-free desktop layer: ports, runtime, error value, temp folder
//   server, drive, transfer    the subsystems: the framework, and transfer also server and drive
//   app                        the program's assembly: everything above
//   platform/gtk               the ports' GTK/WebKit side: everything above; the only GTK/WebKit includes
//   main.cpp                   the entry
// Web application (web/), from the import graph:
//   bridge, model              nothing of the app
//   shell                      bridge and model
//   areas                      web/workspace/<area>/, web/work/<area>/, web/setup/<area>/, web/composer/:
//                              the layers below, and other areas only through their index.ts
//   areas.ts, main.tsx, tests/ put it together
// Test files (*.test.ts[x]) may also use test helpers (testing.ts) wherever they live.
//
// Prints one line per broken rule, "file:line: rule: what to do", and exits 1 when there is any.
// A file that cannot be read or parsed is a failure of its own.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

const nativeLayers = {
  framework: { rank: 0, uses: [] },
  server: { rank: 1, uses: ["framework"] },
  drive: { rank: 1, uses: ["framework"] },
  transfer: { rank: 1, uses: ["framework", "server", "drive"] },
  app: { rank: 2, uses: ["framework", "server", "drive", "transfer"] },
  "platform/gtk": { rank: 3, uses: ["framework", "server", "drive", "transfer", "app"] },
  "main.cpp": { rank: 4, uses: ["framework", "server", "drive", "transfer", "app", "platform/gtk"] },
};
const toolkitHeader = /^(gtk|gdk|gdk-pixbuf|webkit|webkit2|jsc|JavaScriptCore)\//;
const areaGroups = ["workspace", "work", "setup"];
const singleAreas = ["composer"];
const sourceFile = /\.(ts|tsx|mts|cts)$/;
const nativeFile = /\.(cpp|hpp|h|cc|hh|cxx|hxx|ipp|inc)$/;

function walk(folder, keep, found = []) {
  if (!existsSync(folder)) return found;
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (entry.name === "node_modules" || entry.name.startsWith(".")) continue;
    const path = join(folder, entry.name);
    if (entry.isDirectory()) walk(path, keep, found);
    else if (keep.test(entry.name)) found.push(path);
  }
  return found;
}

const slash = (path) => path.split(sep).join("/");

function readText(path, problems, root) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(readFileSync(path));
  } catch (error) {
    problems.push({ file: slash(relative(root, path)), line: 1, rule: "unreadable", message: `cannot read this file (${error.message})` });
    return null;
  }
}

// ---- Native shell --------------------------------------------------------------------------

function nativeLayerOf(srcPath) {
  if (srcPath === "main.cpp") return "main.cpp";
  if (srcPath.startsWith("platform/gtk/")) return "platform/gtk";
  const top = srcPath.split("/")[0];
  return top in nativeLayers && top !== "main.cpp" && srcPath.includes("/") ? top : null;
}

function checkNative(root, problems) {
  const src = join(root, "src");
  for (const path of walk(src, nativeFile)) {
    const file = slash(relative(root, path));
    const srcPath = slash(relative(src, path));
    const layer = nativeLayerOf(srcPath);
    const text = readText(path, problems, root);
    if (text === null) continue;
    if (layer === null) {
      problems.push({ file, line: 1, rule: "no layer", message: `src/${srcPath.split("/")[0]} is no layer: put the file in one of src/${Object.keys(nativeLayers).filter((name) => name !== "main.cpp").join(", src/")}` });
      continue;
    }
    text.split("\n").forEach((lineText, index) => {
      if (!/^\s*#\s*include\b/.test(lineText)) return;
      const line = index + 1;
      const quoted = lineText.match(/^\s*#\s*include\s*"([^"]+)"/);
      const angled = lineText.match(/^\s*#\s*include\s*<([^>]+)>/);
      if (!quoted && !angled) {
        problems.push({ file, line, rule: "unparsable include", message: `cannot tell what "${lineText.trim()}" includes: name the header in quotes or angle brackets` });
        return;
      }
      if (angled) {
        if (toolkitHeader.test(angled[1]) && layer !== "platform/gtk") {
          problems.push({ file, line, rule: "GTK outside the platform layer", message: `<${angled[1]}> is GTK/WebKit: only src/platform/gtk includes it; reach it through a port of src/framework` });
        }
        return;
      }
      const header = quoted[1];
      // A header beside the file, else one named from src/ (the include path); generated ones are neither.
      const besideFile = slash(relative(src, resolve(dirname(path), header)));
      const target = existsSync(join(src, besideFile)) && !besideFile.startsWith("..") ? besideFile : header;
      const used = nativeLayerOf(target);
      if (used === null || used === layer) return;
      if (!nativeLayers[layer].uses.includes(used)) {
        const upward = nativeLayers[used].rank > nativeLayers[layer].rank;
        problems.push({
          file,
          line,
          rule: upward ? "upward include" : "sideways include",
          message: `src/${layer} includes "${header}" of src/${used}; src/${layer} may use ${nativeLayers[layer].uses.map((name) => `src/${name}`).join(", ") || "only itself"}`,
        });
      }
    });
  }
}

// ---- Web application -----------------------------------------------------------------------

function loadTypeScript(root) {
  for (const base of [join(root, "web", "package.json"), join(here, "..", "web", "package.json")]) {
    try {
      return createRequire(base)("typescript");
    } catch {
      // try the next place
    }
  }
  throw new Error("the TypeScript compiler is not installed (run npm install in web/)");
}

// Where a web file sits: its layer and, for an area, the area's folder (relative to web/).
function webPlaceOf(webPath) {
  const parts = webPath.split("/");
  if (["bridge", "model", "shell", "styles"].includes(parts[0]) && parts.length > 1) return { layer: parts[0] };
  if (singleAreas.includes(parts[0]) && parts.length > 1) return { layer: "area", area: parts[0] };
  if (areaGroups.includes(parts[0])) {
    if (parts.length > 2) return { layer: "area", area: `${parts[0]}/${parts[1]}` };
    return { layer: "loose", group: parts[0] };
  }
  if (parts[0] === "tests" || parts.length === 1) return { layer: "top" };
  return { layer: "loose", group: parts[0] };
}

const webUses = {
  bridge: ["bridge", "styles"],
  model: ["model", "styles"],
  shell: ["bridge", "model", "shell", "styles"],
  area: ["bridge", "model", "shell", "styles"],
};

function resolveImport(fromPath, specifier) {
  const bare = specifier.replace(/[?#].*$/, "");
  const base = resolve(dirname(fromPath), bare);
  const stem = base.replace(/\.(js|jsx|mjs|cjs)$/, "");
  const candidates = [base, `${stem}.ts`, `${stem}.tsx`, `${stem}.d.ts`, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")];
  return candidates.find((candidate) => existsSync(candidate) && statSync(candidate).isFile()) ?? null;
}

function importsOf(ts, sf) {
  const found = [];
  const visit = (node) => {
    let specifier = null;
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier)) {
      specifier = node.moduleSpecifier;
    } else if (ts.isImportEqualsDeclaration(node) && ts.isExternalModuleReference(node.moduleReference)) {
      specifier = node.moduleReference.expression;
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword && node.arguments[0] && ts.isStringLiteralLike(node.arguments[0])) {
      specifier = node.arguments[0];
    } else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument) && ts.isStringLiteral(node.argument.literal)) {
      specifier = node.argument.literal;
    }
    if (specifier) found.push({ text: specifier.text, line: sf.getLineAndCharacterOfPosition(specifier.getStart(sf)).line + 1 });
    ts.forEachChild(node, visit);
  };
  visit(sf);
  return found;
}

const isTest = (webPath) => /\.test\.(ts|tsx)$/.test(webPath);
const isTestHelper = (webPath) => /(^|\/)testing(\.tsx?|\/)/.test(webPath);

function checkWeb(root, problems) {
  const web = join(root, "web");
  const files = walk(web, sourceFile).filter((path) => !slash(relative(web, path)).startsWith("dist/"));
  if (files.length === 0) return;
  const ts = loadTypeScript(root);
  for (const path of files) {
    const file = slash(relative(root, path));
    const webPath = slash(relative(web, path));
    const text = readText(path, problems, root);
    if (text === null) continue;
    const sf = ts.createSourceFile(path, text, ts.ScriptTarget.Latest, true, path.endsWith("x") ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
    const syntaxErrors = sf.parseDiagnostics ?? [];
    if (syntaxErrors.length > 0) {
      const first = syntaxErrors[0];
      const line = first.start === undefined ? 1 : sf.getLineAndCharacterOfPosition(first.start).line + 1;
      problems.push({ file, line, rule: "unparsable", message: `cannot parse this file: ${ts.flattenDiagnosticMessageText(first.messageText, " ")}` });
      continue;
    }
    const place = webPlaceOf(webPath);
    if (place.layer === "loose") {
      const where = areaGroups.includes(place.group) ? `web/${place.group}/<area>/` : "one of web/bridge, web/model, web/shell or an area";
      problems.push({ file, line: 1, rule: "no layer", message: `this file belongs to no layer: put it in ${where}` });
      continue;
    }
    if (place.layer === "top" || place.layer === "styles") continue;
    for (const { text: specifier, line } of importsOf(ts, sf)) {
      if (!specifier.startsWith(".")) continue; // a package
      const target = resolveImport(path, specifier);
      if (target === null) {
        problems.push({ file, line, rule: "unresolved import", message: `"${specifier}" names no file` });
        continue;
      }
      const targetPath = slash(relative(web, target));
      if (targetPath.startsWith("..")) {
        problems.push({ file, line, rule: "outside the web application", message: `"${specifier}" leaves web/` });
        continue;
      }
      if (isTest(webPath) && isTestHelper(targetPath)) continue;
      const used = webPlaceOf(targetPath);
      if (place.layer === "area" && used.layer === "area") {
        if (used.area === place.area) continue;
        if (/^index\.tsx?$/.test(targetPath.slice(used.area.length + 1))) continue;
        problems.push({
          file,
          line,
          rule: "reach into another area",
          message: `"${specifier}" is a file inside web/${used.area}: import what that area offers from its index.ts ("web/${used.area}")`,
        });
        continue;
      }
      if (used.layer === place.layer || webUses[place.layer].includes(used.layer)) continue;
      const usedName = used.layer === "area" ? `the area web/${used.area}` : used.layer === "top" ? `web/${targetPath}` : `web/${used.layer}`;
      problems.push({
        file,
        line,
        rule: "upward import",
        message: `${place.layer === "area" ? `the area web/${place.area}` : `web/${place.layer}`} imports ${usedName}; it may use ${webUses[place.layer].filter((name) => name !== "styles" && name !== place.layer).map((name) => `web/${name}`).join(", ") || "nothing of the app"}`,
      });
    }
  }
}

export function checkLayers(root) {
  const problems = [];
  checkNative(root, problems);
  checkWeb(root, problems);
  return problems.sort((a, b) => a.file.localeCompare(b.file) || a.line - b.line);
}

export const formatProblem = ({ file, line, rule, message }) => `${file}:${line}: ${rule}: ${message}`;

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? join(here, ".."));
  const problems = checkLayers(root);
  for (const problem of problems) console.log(formatProblem(problem));
  console.log(problems.length === 0 ? "layers kept" : `${problems.length} broken layer rule${problems.length === 1 ? "" : "s"}`);
  process.exit(problems.length === 0 ? 0 : 1);
}
