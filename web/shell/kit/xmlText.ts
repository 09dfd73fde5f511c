// Text bound for an XML file (the Word files the program writes) loses the
// characters XML 1.0 does not allow, lone surrogates among them: a file that
// holds one does not open.

const notInXml = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function xmlText(text: string): string {
  return text.replace(notInXml, "");
}
