// Legal authority: the matter's list, a search of the collection, the reader, folders of saved
// items, propositions linked to authorities, and the citation map.

import type { AuthorityDetail, AuthorityHit, AuthoritySummary, AuthorityWeight, FolderSummary, Proposition } from "../../../../web/model/authority";
import type { Handlers } from "../contract.ts";
import { ApiError, json } from "../http.ts";
import type { AuthorityRecord, CaseData, FolderRecord, PropositionRecord } from "../records.ts";
import type { Context } from "../route.ts";
import { byId, created, find, itemList, me, ok, patch, readCase, remove, writeCase } from "./common.ts";

const standingText: Record<AuthorityWeight, [string, string]> = {
  controlling: ["Binding", "Binds the court hearing this case."],
  potentially: ["Potentially binding", "From the court hearing this case; another judge may follow it."],
  persuasive: ["Persuasive", "From a court whose decisions this court may follow but need not."],
  outside: ["Outside the jurisdiction", "From a court outside this case's jurisdiction."],
  unknown: ["Unknown", "How far it binds this court is not known."],
};

function summary(a: AuthorityRecord): AuthoritySummary {
  const [label, detail] = standingText[a.weight];
  return {
    id: a.id,
    type: a.type,
    title: a.title,
    shortTitle: a.shortTitle,
    courtId: a.courtId,
    court: a.court,
    state: a.state,
    decidedAt: a.decidedAt,
    citation: a.citation,
    fullCitation: a.fullCitation,
    precedential: a.precedential,
    standing: { weight: a.weight, label, detail },
    citationCount: a.citationCount,
  };
}

const citingRef = (a: AuthorityRecord) => ({ id: a.id, title: a.title, line: a.fullCitation });

function detail(ctx: Context, data: CaseData, a: AuthorityRecord): AuthorityDetail {
  const citing = data.authorities.filter((x) => x.citesIds.includes(a.id));
  const visibleFolders = data.folders.filter((f) => f.visibility !== "PRIVATE" || f.createdById === ctx.session.userId);
  return {
    ...summary(a),
    fullTitle: a.fullTitle,
    docketNumber: a.docketNumber,
    judges: a.judges,
    disposition: a.disposition,
    syllabus: a.syllabus,
    citations: a.citations,
    opinions: a.opinions,
    citing: citing.map(citingRef),
    citingTotal: Math.max(a.citationCount, citing.length),
    cites: a.citesIds.flatMap((id) => data.authorities.filter((x) => x.id === id).map(citingRef)),
    parentheticals: a.parentheticals.map((p) => {
      const by = p.byId ? data.authorities.find((x) => x.id === p.byId) : undefined;
      return { id: p.id, text: p.text, by: by ? citingRef(by) : null };
    }),
    treatment: data.propositions.flatMap((p) => p.links.filter((l) => l.authorityId === a.id).map((l) => ({ propositionId: p.id, proposition: p.text, relation: l.relation, pinCite: l.pinCite }))),
    saved: visibleFolders.flatMap((f) => f.items.filter((i) => i.authorityId === a.id).map((i) => ({ itemId: i.id, folderId: f.id, folderName: f.name, kind: i.kind, page: i.page }))),
    usedIn: data.documents
      .filter((d) => {
        const text = JSON.stringify(d.content ?? "");
        return (a.citation !== null && text.includes(a.citation)) || (a.shortTitle !== null && text.includes(a.shortTitle));
      })
      .map((d) => ({ documentId: d.id, title: d.title })),
    dataAsOf: ctx.world.stamp(),
  };
}

function folderSummary(f: FolderRecord): FolderSummary {
  return { id: f.id, name: f.name, visibility: f.visibility, createdBy: f.createdBy, createdAt: f.createdAt, updatedAt: f.updatedAt, itemCount: f.items.length };
}

// A private folder is its creator's alone.
function requireFolder(ctx: Context, data: CaseData): FolderRecord {
  return find(data.folders, (f) => f.id === ctx.params.folderId && (f.visibility !== "PRIVATE" || f.createdById === ctx.session.userId), "That folder isn't in this case.");
}

function folderDetail(data: CaseData, f: FolderRecord) {
  return {
    ...folderSummary(f),
    items: f.items.map((i) => {
      const a = i.authorityId ? data.authorities.find((x) => x.id === i.authorityId) : undefined;
      return { ...i, title: a?.title ?? null, citation: a?.citation ?? null };
    }),
  };
}

// Supported by any link that supports or states the rule, contested by one that contradicts it.
function propositionOf(data: CaseData, p: PropositionRecord): Proposition {
  const links = p.links.map((l) => {
    const a = data.authorities.find((x) => x.id === l.authorityId);
    return { id: l.id, authorityId: l.authorityId, title: a?.title ?? "", citation: a?.citation ?? null, relation: l.relation, pinCite: l.pinCite, weight: a?.weight ?? null, aiSuggested: l.aiSuggested, verified: l.verified };
  });
  const standing = links.some((l) => l.relation === "CONTRADICTS") ? "CONTESTED" : links.some((l) => ["SUPPORTS", "PROVIDES_RULE", "DEFINES_STANDARD"].includes(l.relation)) ? "SUPPORTED" : "NEEDS_AUTHORITY";
  const source = p.sourceDocumentId ? data.documents.find((d) => d.id === p.sourceDocumentId) : undefined;
  return { id: p.id, text: p.text, issue: p.issue, place: p.place, standing, source: source ? { documentId: source.id, title: source.title } : null, links };
}

function checkPropositionRefs(data: CaseData, body: Record<string, unknown>): void {
  if (typeof body.countId === "string") byId(data.counts, body.countId, "count");
  if (typeof body.elementId === "string") byId(data.elements, body.elementId, "element");
}

const pageSize = 10;
const excerptLength = 240;

// A stretch of the text around the first matched word, every matched word set between « and ».
export function excerptOf(text: string, words: readonly string[]): string {
  const lower = text.toLowerCase();
  const first = Math.min(...words.map((w) => lower.indexOf(w)).filter((i) => i >= 0), text.length);
  const start = first > excerptLength / 4 ? first - Math.floor(excerptLength / 4) : 0;
  const stretch = text.slice(start, start + excerptLength);
  const escaped = words.map((w) => w.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).sort((a, b) => b.length - a.length);
  if (escaped.length === 0) return stretch;
  return stretch.replace(new RegExp(escaped.join("|"), "gi"), (match) => `«${match}»`);
}

function search(data: CaseData, query: Record<string, any>): { items: AuthorityHit[]; total: number; page: number; pageSize: number } {
  const terms = (query.q as string).toLowerCase().split(/\s+/).filter((t) => t.length > 1);
  const scope = (a: AuthorityRecord) => query.type === "all" || (query.type === "cases" ? a.type === "CASE" : a.type !== "CASE");
  const year = (a: AuthorityRecord) => (a.decidedAt ? Number(a.decidedAt.slice(0, 4)) : null);
  const haystack = (a: AuthorityRecord): string[] => {
    if (query.mode === "citation") return [a.fullCitation, ...a.citations.map((c) => `${c.volume} ${c.reporter} ${c.page}`)];
    if (query.mode === "party") return [a.title];
    if (query.mode === "judge") return [a.judges ?? "", ...a.opinions.map((o) => o.author ?? "")];
    return [a.title, a.syllabus ?? "", ...a.opinions.flatMap((o) => o.paragraphs.map((p) => p.t))];
  };
  const hits = data.authorities
    .filter(scope)
    .filter((a) => query.court === "all" || a.courtId === query.court)
    .filter((a) => query.published === undefined || a.precedential === "Published")
    .filter((a) => (query.from === undefined || (year(a) ?? 0) >= query.from) && (query.to === undefined || (year(a) ?? 9999) <= query.to))
    .flatMap((a) => {
      const texts = haystack(a);
      const found = terms.filter((t) => texts.some((text) => text.toLowerCase().includes(t)));
      if (found.length === 0) return [];
      const paragraphs = query.mode === "keywords" ? a.opinions.flatMap((o) => o.paragraphs) : [];
      const at = paragraphs.findIndex((p) => found.some((t) => p.t.toLowerCase().includes(t)));
      const hit: AuthorityHit = {
        ...summary(a),
        relevance: Math.round((found.length / terms.length) * 100),
        excerpt: at >= 0 ? excerptOf(paragraphs[at].t, found) : a.syllabus === null ? null : excerptOf(a.syllabus, found),
        reasons: found.map((t) => `Matches “${t}”`),
        paragraph: at >= 0 ? at + 1 : null,
      };
      return [hit];
    })
    .sort((a, b) => b.relevance - a.relevance || b.citationCount - a.citationCount);
  const start = (query.page - 1) * pageSize;
  return { items: hits.slice(start, start + pageSize), total: hits.length, page: query.page, pageSize };
}

// The court as a citation abbreviates it ("6th Cir.", "Colo. App."), from the citation's closing
// parenthetical without its year; the full name when the citation has none.
function courtShort(a: AuthorityRecord): string | null {
  if (a.court === null) return null;
  const closing = /\(([^()]*)\)\s*$/.exec(a.citation ?? "");
  const short = closing ? closing[1].replace(/\s*\d{4}\s*$/, "").trim() : "";
  return short === "" ? a.court : short;
}

export const authorityHandlers: Handlers = {
  authorities: (ctx) => {
    const { data } = readCase(ctx, "authority.read");
    return json(200, itemList(data.authorities.filter((a) => a.attached).map(summary)));
  },
  authoritySearch: (ctx) => {
    const { data } = readCase(ctx, "authority.read");
    return json(200, search(data, ctx.input.query));
  },
  authorityGet: (ctx) => {
    const { data } = readCase(ctx, "authority.read");
    return json(200, detail(ctx, data, byId(data.authorities, ctx.params.authorityId, "authority")));
  },
  folders: (ctx) => {
    const { data } = readCase(ctx, "authority.read");
    const mine = data.folders.filter((f) => f.visibility !== "PRIVATE" || f.createdById === ctx.session.userId);
    return json(200, itemList(mine.map(folderSummary)));
  },
  folderGet: (ctx) => {
    const { data } = readCase(ctx, "authority.read");
    return json(200, folderDetail(data, requireFolder(ctx, data)));
  },
  folderCreate: (ctx) => {
    const { data } = writeCase(ctx, "authority.read");
    const now = ctx.world.stamp();
    const folder: FolderRecord = { id: ctx.world.nextId("fold"), name: ctx.input.body.name, visibility: ctx.input.body.visibility, createdById: ctx.session.userId, createdBy: me(ctx).name, createdAt: now, updatedAt: now, items: [] };
    data.folders.push(folder);
    return created(folderSummary(folder));
  },
  // Only the folder's creator decides who sees it.
  folderPatch: (ctx) => {
    const { data } = writeCase(ctx, "authority.read");
    const folder = requireFolder(ctx, data);
    const body = ctx.input.body;
    if (body.visibility !== undefined && body.visibility !== folder.visibility && folder.createdById !== ctx.session.userId) {
      throw new ApiError(403, "forbidden", "Only the folder's creator can change who sees it.");
    }
    patch(folder, body);
    folder.updatedAt = ctx.world.stamp();
    return json(200, folderSummary(folder));
  },
  folderDelete: (ctx) => {
    const { data } = writeCase(ctx, "authority.read");
    const folder = requireFolder(ctx, data);
    remove(data.folders, (f) => f === folder);
    return ok();
  },
  folderItemCreate: (ctx) => {
    const { data } = writeCase(ctx, "authority.read");
    const folder = requireFolder(ctx, data);
    const body = ctx.input.body;
    if (typeof body.authorityId === "string") byId(data.authorities, body.authorityId, "authority");
    if (body.kind === "QUERY" && body.query === undefined) throw new ApiError(400, "bad_request", "A saved search needs its query.");
    const kind = body.kind === "QUERY" || body.query !== undefined ? "QUERY" : body.text ? "PASSAGE" : body.authorityId ? "AUTHORITY" : body.note ? "NOTE" : undefined;
    if (!kind) throw new ApiError(400, "bad_request", "Say what to save: an authority, a passage, a note or a search.");
    const item = {
      id: ctx.world.nextId("fi"),
      kind,
      authorityId: body.authorityId ?? null,
      paragraph: body.paragraph ?? null,
      page: body.page ?? null,
      text: body.text ?? null,
      note: body.note ?? null,
      query: body.query ?? null,
      createdBy: me(ctx).name,
      createdAt: ctx.world.stamp(),
    } as const;
    folder.items.push({ ...item });
    folder.updatedAt = item.createdAt;
    return created({ id: item.id });
  },
  folderItemDelete: (ctx) => {
    const { data } = writeCase(ctx, "authority.read");
    const folder = requireFolder(ctx, data);
    byId(folder.items, ctx.params.itemId, "folder item");
    remove(folder.items, (i) => i.id === ctx.params.itemId);
    folder.updatedAt = ctx.world.stamp();
    return ok();
  },
  propositions: (ctx) => {
    const { data } = readCase(ctx, "authority.read", "fact.edit");
    return json(200, itemList(data.propositions.map((p) => propositionOf(data, p))));
  },
  propositionCreate: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const body = ctx.input.body;
    checkPropositionRefs(data, body);
    const p: PropositionRecord = { id: ctx.world.nextId("prop"), text: body.text, issue: body.issue ?? null, place: null, countId: body.countId ?? null, elementId: body.elementId ?? null, sourceDocumentId: null, links: [] };
    data.propositions.push(p);
    return created({ id: p.id });
  },
  propositionPatch: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const p = byId(data.propositions, ctx.params.propositionId, "proposition");
    checkPropositionRefs(data, ctx.input.body);
    patch(p, ctx.input.body);
    return json(200, { id: p.id });
  },
  propositionDelete: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    byId(data.propositions, ctx.params.propositionId, "proposition");
    remove(data.propositions, (p) => p.id === ctx.params.propositionId);
    return ok();
  },
  propositionLinkCreate: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const p = byId(data.propositions, ctx.params.propositionId, "proposition");
    const body = ctx.input.body;
    byId(data.authorities, body.authorityId, "authority");
    const link = { id: ctx.world.nextId("plk"), authorityId: body.authorityId, relation: body.relation, pinCite: body.pinCite ?? null, aiSuggested: false, verified: true };
    p.links.push(link);
    return created({ id: link.id });
  },
  propositionLinkPatch: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const p = byId(data.propositions, ctx.params.propositionId, "proposition");
    const link = byId(p.links, ctx.params.linkId, "link");
    patch(link, ctx.input.body);
    return json(200, { id: link.id });
  },
  propositionLinkDelete: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const p = byId(data.propositions, ctx.params.propositionId, "proposition");
    byId(p.links, ctx.params.linkId, "link");
    remove(p.links, (l) => l.id === ctx.params.linkId);
    return ok();
  },
  // The matter's authorities and those they cite or are cited by, joined by citation.
  authorityMap: (ctx) => {
    const { data } = readCase(ctx, "authority.read");
    const attached = data.authorities.filter((a) => a.attached);
    const ids = new Set(attached.map((a) => a.id));
    for (const a of attached) for (const id of a.citesIds) ids.add(id);
    for (const a of data.authorities) if (a.citesIds.some((id) => ids.has(id)) && attached.some((x) => a.citesIds.includes(x.id))) ids.add(a.id);
    const nodes = data.authorities.filter((a) => ids.has(a.id)).map((a) => ({ id: a.id, title: a.shortTitle ?? a.title, court: courtShort(a), year: a.decidedAt ? Number(a.decidedAt.slice(0, 4)) : null, weight: a.weight }));
    const edges = data.authorities.filter((a) => ids.has(a.id)).flatMap((a) => a.citesIds.filter((id) => ids.has(id)).map((to) => ({ from: a.id, to })));
    return json(200, { nodes, edges });
  },
};
