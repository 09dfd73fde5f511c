// The propositions the case relies on, each with the authorities linked to
// it grouped as supporting, contrary and background.

import { Link2, Pencil, Trash2, Unlink } from "lucide-react";
import { useState, type MouseEvent } from "react";
import type { AreaContext } from "../../shell";
import { ContextMenu, matchesFilter, type MenuItem } from "../../shell/kit";
import { useAuthorityActions } from "./actions";
import { useAuthorityPropositions, type Proposition, type PropositionLink } from "./data";
import { LinkAuthorityDialog, PropositionDialog, RemovePropositionDialog } from "./dialogs";
import { propositionStandings, relationLabel, shortCitation, standingLabel, type BoardGroup } from "./labels";
import { Pill } from "./pieces";

export interface PropositionBoardProps {
  ctx: AreaContext;
  filter: string;
  /** The selected authority's id. */
  selected: string | null;
  onSelect: (authorityId: string | null) => void;
  editable: boolean;
}

type BoardDialog =
  | { kind: "link"; proposition: Proposition }
  | { kind: "edit"; proposition: Proposition }
  | { kind: "remove"; proposition: Proposition }
  | { kind: "editLink"; proposition: Proposition; link: PropositionLink };

interface Menu {
  x: number;
  y: number;
  items: MenuItem[];
}

export function groupLinks(links: readonly PropositionLink[]): Record<BoardGroup, PropositionLink[]> {
  const groups: Record<BoardGroup, PropositionLink[]> = { Supporting: [], Contrary: [], Background: [] };
  for (const link of links) groups[relationLabel(link.relation).group].push(link);
  return groups;
}

export interface PropositionLinkGroupProps {
  title: BoardGroup;
  links: readonly PropositionLink[];
  selected: string | null;
  editable: boolean;
  onSelect: (authorityId: string) => void;
  onOpen: (link: PropositionLink) => void;
  onEdit: (link: PropositionLink) => void;
  onUnlink: (link: PropositionLink) => void;
  onMenu: (event: MouseEvent, link: PropositionLink) => void;
}

export function PropositionLinkGroup({ title, links, selected, editable, onSelect, onOpen, onEdit, onUnlink, onMenu }: PropositionLinkGroupProps) {
  return (
    <div className="authority-group" role="group" aria-label={title}>
      <div className="authority-group-title">
        <span>{title}</span>
        <span className="muted">{links.length}</span>
      </div>
      {links.length === 0 ? <div className="muted authority-none">None linked</div> : null}
      {links.map((link) => {
        const relation = relationLabel(link.relation);
        return (
          <div
            key={link.id}
            className={link.authorityId === selected ? "authority-link sel" : "authority-link"}
            onMouseDown={(event) => {
              event.stopPropagation();
              if (event.button === 0) onSelect(link.authorityId);
            }}
            onDoubleClick={() => onOpen(link)}
            onContextMenu={(event) => onMenu(event, link)}
          >
            <span className="authority-relation">
              <Pill tone={relation.tone}>{relation.label}</Pill>
            </span>
            <i className="ellipsis authority-link-title">{link.title}</i>
            <span className="mono authority-link-cite">{link.pinCite ? `${shortCitation(link.citation)}, ${link.pinCite}` : shortCitation(link.citation)}</span>
            {link.weight ? <span className="muted">{link.weight}</span> : null}
            {editable ? (
              <span className="authority-tools">
                <button type="button" className="icon-btn" aria-label="Edit link" title="Edit Link" onClick={() => onEdit(link)}>
                  <Pencil className="i" aria-hidden />
                </button>
                <button type="button" className="icon-btn" aria-label="Unlink" title="Unlink" onClick={() => onUnlink(link)}>
                  <Unlink className="i" aria-hidden />
                </button>
              </span>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}

export function PropositionBoard({ ctx, filter, selected, onSelect, editable }: PropositionBoardProps) {
  const propositions = useAuthorityPropositions(ctx.matterId);
  const actions = useAuthorityActions(ctx.matterId);
  const [dialog, setDialog] = useState<BoardDialog | null>(null);
  const [menu, setMenu] = useState<Menu | null>(null);

  if (!propositions.data) return <div className="empty">{propositions.isError ? "Couldn’t load the propositions." : "Loading…"}</div>;
  const all = propositions.data.items;
  const shown = all.filter((p) => matchesFilter(filter, p.text, p.issue, p.place, ...p.links.map((link) => link.title)));
  const openLink = (link: PropositionLink) => ctx.openItem("authority", link.authorityId, link.title);

  const panelMenu = (event: MouseEvent, proposition: Proposition) => {
    if (!editable) return;
    event.preventDefault();
    setMenu({
      x: event.clientX,
      y: event.clientY,
      items: [
        { label: "Link Authority…", onSelect: () => setDialog({ kind: "link", proposition }) },
        { label: "Edit Proposition…", onSelect: () => setDialog({ kind: "edit", proposition }) },
        "sep",
        { label: "Remove Proposition…", danger: true, onSelect: () => setDialog({ kind: "remove", proposition }) },
      ],
    });
  };

  const linkMenu = (event: MouseEvent, proposition: Proposition, link: PropositionLink) => {
    event.preventDefault();
    event.stopPropagation();
    onSelect(link.authorityId);
    const items: MenuItem[] = [{ label: "Open", onSelect: () => openLink(link) }];
    if (editable) {
      items.push(
        "sep",
        { label: "Edit Link…", onSelect: () => setDialog({ kind: "editLink", proposition, link }) },
        { label: "Unlink", onSelect: () => void actions.unlink(proposition.id, link) },
      );
    }
    setMenu({ x: event.clientX, y: event.clientY, items });
  };

  return (
    <div className="authority-board" onMouseDown={() => onSelect(null)}>
      <div className="authority-tally">
        {propositionStandings.map((standing) => (
          <Pill key={standing.value} tone={standing.tone}>{`${all.filter((p) => p.standing === standing.value).length} ${standing.label.toLowerCase()}`}</Pill>
        ))}
      </div>
      {shown.length === 0 ? <div className="empty">{filter.trim() !== "" ? "No matches" : "No propositions yet"}</div> : null}
      {shown.map((proposition) => {
        const standing = standingLabel(proposition.standing);
        const groups = groupLinks(proposition.links);
        const shownGroups: BoardGroup[] = groups.Background.length > 0 ? ["Supporting", "Contrary", "Background"] : ["Supporting", "Contrary"];
        return (
          <section key={proposition.id} className="authority-panel" aria-label={proposition.text} onContextMenu={(event) => panelMenu(event, proposition)}>
            <div className="authority-panel-head">
              <strong className="authority-proposition">{proposition.text}</strong>
              <Pill tone={standing.tone}>{standing.label}</Pill>
              {editable ? (
                <span className="authority-tools" onMouseDown={(event) => event.stopPropagation()}>
                  <button type="button" className="btn secondary" onClick={() => setDialog({ kind: "link", proposition })}>
                    <Link2 className="i" aria-hidden />
                    Link
                  </button>
                  <button type="button" className="icon-btn" aria-label="Edit proposition" title="Edit Proposition" onClick={() => setDialog({ kind: "edit", proposition })}>
                    <Pencil className="i" aria-hidden />
                  </button>
                  <button type="button" className="icon-btn" aria-label="Remove proposition" title="Remove Proposition" onClick={() => setDialog({ kind: "remove", proposition })}>
                    <Trash2 className="i" aria-hidden />
                  </button>
                </span>
              ) : null}
            </div>
            {proposition.issue || proposition.place ? (
              <div className="authority-issue">
                {proposition.issue}
                {proposition.place ? <span className="muted">{proposition.issue ? ` · ${proposition.place}` : proposition.place}</span> : null}
              </div>
            ) : null}
            {shownGroups.map((group) => (
              <PropositionLinkGroup
                key={group}
                title={group}
                links={groups[group]}
                selected={selected}
                editable={editable}
                onSelect={(id) => onSelect(id)}
                onOpen={openLink}
                onEdit={(link) => setDialog({ kind: "editLink", proposition, link })}
                onUnlink={(link) => void actions.unlink(proposition.id, link)}
                onMenu={(event, link) => linkMenu(event, proposition, link)}
              />
            ))}
          </section>
        );
      })}
      {menu ? (
        <span onMouseDown={(event) => event.stopPropagation()}>
          <ContextMenu x={menu.x} y={menu.y} items={menu.items} onClose={() => setMenu(null)} />
        </span>
      ) : null}
      {dialog?.kind === "link" ? <LinkAuthorityDialog ctx={ctx} proposition={dialog.proposition} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "edit" ? <PropositionDialog ctx={ctx} proposition={dialog.proposition} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "remove" ? <RemovePropositionDialog ctx={ctx} proposition={dialog.proposition} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "editLink" ? <LinkAuthorityDialog ctx={ctx} proposition={dialog.proposition} link={dialog.link} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}
