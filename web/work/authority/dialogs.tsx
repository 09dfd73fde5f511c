// The authority area's sheets. Each keeps what the user typed until its
// action succeeds; a refusal of the service toasts and leaves it open, and a
// limit not met keeps the submit button disabled.

import { useState } from "react";
import { countText, type AreaContext } from "../../shell";
import { ConfirmSheet, FormField, SelectInput, SheetDialog, TextArea, TextInput, useSheetSubmit } from "../../shell/kit";
import { errorMessage } from "../../bridge";
import { useAuthorityActions, type FolderItemBody, type VisibilityChoice } from "./actions";
import {
  useAuthorities,
  useAuthorityPropositions,
  useAuthoritySearch,
  useResearchFolders,
  type FolderSummary,
  type Proposition,
  type PropositionLink,
  type AuthorityRelation,
} from "./data";
import { authorityRelations, folderVisibilityChoices, quoted, shortText } from "./labels";

const nameMax = 120;
const noteMax = 5000;
const folderPlaceholder = "Material breach";
const visibilityHint = "Only whoever made a folder can change who sees it. Sharing with the client is done on the web.";

function VisibilityField({ value, onChange, hint }: { value: VisibilityChoice; onChange: (value: VisibilityChoice) => void; hint?: string }) {
  return (
    <FormField label="Visible to" hint={hint}>
      <SelectInput value={value} onChange={(next) => onChange(next as VisibilityChoice)} options={folderVisibilityChoices} />
    </FormField>
  );
}

export interface FolderDialogProps {
  ctx: AreaContext;
  /** The folder to rename; none for a new folder. */
  folder?: FolderSummary;
  onClose: () => void;
}

export function FolderDialog({ ctx, folder, onClose }: FolderDialogProps) {
  const actions = useAuthorityActions(ctx.matterId);
  const shared = folder?.visibility === "CLIENT_SHARED";
  const [name, setName] = useState(folder?.name ?? "");
  const [visibility, setVisibility] = useState<VisibilityChoice>(folder && !shared ? (folder.visibility as VisibilityChoice) : "TEAM");
  const { busy, submit } = useSheetSubmit(onClose);
  const trimmed = name.trim().slice(0, nameMax);
  return (
    <SheetDialog
      title={folder ? "Rename Folder" : "New Folder"}
      submitLabel={folder ? "Save" : "Create"}
      busy={busy}
      canSubmit={trimmed !== ""}
      onCancel={onClose}
      onSubmit={() =>
        void submit(() =>
          folder ? actions.editFolder(folder, shared ? { name: trimmed } : { name: trimmed, visibility }) : actions.createFolder(trimmed, visibility),
        )
      }
    >
      <FormField label="Name">
        <TextInput value={name} onChange={setName} placeholder={folderPlaceholder} />
      </FormField>
      {shared ? null : <VisibilityField value={visibility} onChange={setVisibility} hint={visibilityHint} />}
    </SheetDialog>
  );
}

export function DeleteFolderDialog({ ctx, folder, onClose, onDeleted }: { ctx: AreaContext; folder: FolderSummary; onClose: () => void; onDeleted?: () => void }) {
  const actions = useAuthorityActions(ctx.matterId);
  const items = countText(folder.itemCount, "saved item");
  return (
    <ConfirmSheet
      title={`Delete ${quoted(folder.name, 48)}?`}
      confirmLabel="Delete Folder"
      onCancel={onClose}
      onConfirm={() => {
        onClose();
        void actions.deleteFolder(folder).then((done) => {
          if (done) onDeleted?.();
        });
      }}
    >
      <p className="muted">{items} · can’t be undone</p>
    </ConfirmSheet>
  );
}

/** A passage chosen in the reader. */
export interface Passage {
  opinionId: string;
  paragraph: number;
  text: string;
  page: string | null;
}

const NEW_FOLDER = "\u0000new";

export interface SaveToFolderDialogProps {
  ctx: AreaContext;
  decision: { id: string; title: string };
  passage?: Passage;
  onClose: () => void;
}

export function SaveToFolderDialog({ ctx, decision, passage, onClose }: SaveToFolderDialogProps) {
  const actions = useAuthorityActions(ctx.matterId);
  const folders = useResearchFolders(ctx.matterId);
  const list = folders.data?.items ?? [];
  const [chosen, setChosen] = useState<string | null>(null);
  const folderId = chosen ?? (folders.data ? (list[0]?.id ?? NEW_FOLDER) : NEW_FOLDER);
  const [name, setName] = useState("");
  const [visibility, setVisibility] = useState<VisibilityChoice>("TEAM");
  const [note, setNote] = useState("");
  const { busy, submit } = useSheetSubmit(onClose);
  const isNew = folderId === NEW_FOLDER;
  const loading = folders.isPending;
  const canSubmit = !loading && !folders.isError && (!isNew || name.trim() !== "");

  const onSubmit = () => {
    const target = isNew
      ? { newFolder: name.trim().slice(0, nameMax), visibility }
      : { folderId, folderName: list.find((folder) => folder.id === folderId)?.name ?? "" };
    const body: FolderItemBody = {
      authorityId: decision.id,
      note: note.trim() === "" ? null : note.trim().slice(0, noteMax),
      ...(passage ? { opinionId: passage.opinionId, paragraph: passage.paragraph, page: passage.page, text: passage.text.slice(0, noteMax) } : {}),
    };
    void submit(() => actions.save(target, body, passage ? "a passage" : quoted(decision.title, 32)));
  };

  return (
    <SheetDialog
      title={passage ? "Save Passage to Folder" : "Save to Folder"}
      width={560}
      busy={busy || loading}
      canSubmit={canSubmit}
      onCancel={onClose}
      onSubmit={onSubmit}
    >
      {passage ? (
        <div className="authority-passage-field">
          <div className="form-label">{passage.page ? `Passage · ${passage.page}` : "Passage"}</div>
          <blockquote className="authority-quote authority-quote-scroll">{passage.text}</blockquote>
        </div>
      ) : null}
      {folders.isError ? <p className="authority-error">{errorMessage(folders.error, "The folders couldn’t be loaded.")}</p> : null}
      <FormField label="Folder">
        <SelectInput
          value={folderId}
          onChange={setChosen}
          options={[...list.map((folder) => ({ value: folder.id, label: folder.name })), { value: NEW_FOLDER, label: "New folder…" }]}
        />
      </FormField>
      {isNew ? (
        <>
          <FormField label="Folder name">
            <TextInput value={name} onChange={setName} placeholder={folderPlaceholder} />
          </FormField>
          <VisibilityField value={visibility} onChange={setVisibility} />
        </>
      ) : null}
      <FormField label="Note">
        <TextArea value={note} onChange={setNote} rows={2} />
      </FormField>
    </SheetDialog>
  );
}

export function AddNoteDialog({ ctx, folder, onClose }: { ctx: AreaContext; folder: { id: string; name: string }; onClose: () => void }) {
  const actions = useAuthorityActions(ctx.matterId);
  const [note, setNote] = useState("");
  const { busy, submit } = useSheetSubmit(onClose);
  const text = note.trim().slice(0, noteMax);
  return (
    <SheetDialog title="Add Note" submitLabel="Add" busy={busy} canSubmit={text !== ""} onCancel={onClose} onSubmit={() => void submit(() => actions.addNote(folder, text))}>
      <FormField label="Note" hint="Work product: clients don't see research notes unless the folder is shared with them.">
        <TextArea value={note} onChange={setNote} rows={4} />
      </FormField>
    </SheetDialog>
  );
}

const propositionMin = 10;

export function PropositionDialog({ ctx, proposition, onClose }: { ctx: AreaContext; proposition?: Proposition; onClose: () => void }) {
  const actions = useAuthorityActions(ctx.matterId);
  const [text, setText] = useState(proposition?.text ?? "");
  const [issue, setIssue] = useState(proposition?.issue ?? "");
  const { busy, submit } = useSheetSubmit(onClose);
  const cleanText = text.trim().slice(0, 1000);
  const cleanIssue = issue.trim().slice(0, 120) || null;
  return (
    <SheetDialog
      title={proposition ? "Edit Proposition" : "Add Proposition"}
      submitLabel={proposition ? "Save" : "Add"}
      width={600}
      busy={busy}
      canSubmit={text.trim().length >= propositionMin}
      onCancel={onClose}
      onSubmit={() =>
        void submit(() => (proposition ? actions.editProposition(proposition, { text: cleanText, issue: cleanIssue }) : actions.createProposition(cleanText, cleanIssue)))
      }
    >
      <FormField label="Proposition" hint="At least 10 characters. Its standing comes from the authority linked to it.">
        <TextArea value={text} onChange={setText} rows={3} />
      </FormField>
      <FormField label="Issue">
        <TextInput value={issue} onChange={setIssue} placeholder="Justifiable reliance" />
      </FormField>
    </SheetDialog>
  );
}

export function RemovePropositionDialog({ ctx, proposition, onClose }: { ctx: AreaContext; proposition: Proposition; onClose: () => void }) {
  const actions = useAuthorityActions(ctx.matterId);
  const n = proposition.links.length;
  return (
    <ConfirmSheet
      title="Remove Proposition?"
      confirmLabel="Remove"
      onCancel={onClose}
      onConfirm={() => {
        onClose();
        void actions.deleteProposition(proposition);
      }}
    >
      <p>{proposition.text}</p>
      <p className="muted">{n === 1 ? "1 linked authority" : `${n} linked authorities`} · can’t be undone</p>
    </ConfirmSheet>
  );
}

export interface LinkAuthorityDialogProps {
  ctx: AreaContext;
  /** The proposition to link to; without one the user picks it. */
  proposition?: Proposition;
  /** The decision to link; without one the user finds it. */
  authority?: { id: string; title: string };
  /** The link to edit. */
  link?: PropositionLink;
  onClose: () => void;
}

export function LinkAuthorityDialog({ ctx, proposition, authority, link, onClose }: LinkAuthorityDialogProps) {
  const actions = useAuthorityActions(ctx.matterId);
  const propositions = useAuthorityPropositions(ctx.matterId);
  const [find, setFind] = useState("");
  const search = useAuthoritySearch(ctx.matterId, link || authority ? "" : find);
  const listed = useAuthorities(ctx.matterId);
  const [propositionId, setPropositionId] = useState<string | null>(null);
  const [authorityId, setAuthorityId] = useState<string | null>(null);
  const [relation, setRelation] = useState<AuthorityRelation>(link?.relation ?? "SUPPORTS");
  const [pinCite, setPinCite] = useState(link?.pinCite ?? "");
  const { busy, submit } = useSheetSubmit(onClose);

  const allPropositions = propositions.data?.items ?? [];
  const chosenProposition = proposition?.id ?? propositionId ?? allPropositions[0]?.id ?? null;
  const candidates = (find.trim() !== "" ? (search.data?.items ?? []) : (listed.data?.items ?? [])).slice(0, 50);
  const chosenAuthority = link
    ? { id: link.authorityId, title: link.title }
    : authority ?? candidates.find((row) => row.id === authorityId) ?? candidates[0] ?? null;
  const canSubmit = link !== undefined || (chosenProposition !== null && chosenAuthority !== null);
  const pin = pinCite.trim().slice(0, 40) || null;

  const onSubmit = () => {
    if (chosenProposition === null || chosenAuthority === null) return;
    void submit(() =>
      link ? actions.editLink(chosenProposition, link, { relation, pinCite: pin }) : actions.link(chosenProposition, { id: chosenAuthority.id, title: chosenAuthority.title }, relation, pin),
    );
  };

  return (
    <SheetDialog title={link ? "Edit Link" : "Link Authority"} submitLabel={link ? "Save" : "Link"} width={600} busy={busy} canSubmit={canSubmit} onCancel={onClose} onSubmit={onSubmit}>
      <FormField label="Proposition">
        {proposition ? (
          <div className="authority-fixed">{proposition.text}</div>
        ) : allPropositions.length === 0 ? (
          <div className="muted">No propositions yet</div>
        ) : (
          <SelectInput value={chosenProposition ?? ""} onChange={setPropositionId} options={allPropositions.map((row) => ({ value: row.id, label: shortText(row.text, 90) }))} />
        )}
      </FormField>
      {link || authority ? (
        <FormField label="Authority">
          <div className="authority-fixed authority-title">{chosenAuthority?.title}</div>
        </FormField>
      ) : (
        <>
          <FormField label="Find">
            <TextInput value={find} onChange={setFind} placeholder="Case name or citation" />
          </FormField>
          <FormField label="Authority">
            {candidates.length === 0 ? (
              <div className="muted">No matches</div>
            ) : (
              <SelectInput value={chosenAuthority?.id ?? ""} onChange={setAuthorityId} options={candidates.map((row) => ({ value: row.id, label: row.title }))} />
            )}
          </FormField>
        </>
      )}
      <FormField label="Relation">
        <SelectInput value={relation} onChange={(value) => setRelation(value as AuthorityRelation)} options={authorityRelations.map((row) => ({ value: row.value, label: row.label }))} />
      </FormField>
      <FormField label="Pin cite">
        <TextInput value={pinCite} onChange={setPinCite} placeholder="117" mono />
      </FormField>
    </SheetDialog>
  );
}

export function AskAboutCaseDialog({ ctx, decision, onClose }: { ctx: AreaContext; decision: { title: string }; onClose: () => void }) {
  const [question, setQuestion] = useState("What did the court decide, and why?");
  const text = question.trim();
  return (
    <SheetDialog
      title="Ask AI About This Case"
      submitLabel="Ask"
      canSubmit={text.length >= 5}
      onCancel={onClose}
      onSubmit={() => {
        onClose();
        ctx.askAi(`${text} (${decision.title})`, { label: decision.title });
      }}
    >
      <FormField label="Question" hint="Answered only from this decision's own paragraphs. Quorva Jyx does not report how later courts treated it.">
        <TextArea value={question} onChange={setQuestion} rows={3} />
      </FormField>
    </SheetDialog>
  );
}

export function ResearchQuestionDialog({ ctx, onClose }: { ctx: AreaContext; onClose: () => void }) {
  const [question, setQuestion] = useState("");
  const [looking, setLooking] = useState<"support" | "contrary">("support");
  const text = question.trim();
  return (
    <SheetDialog
      title="Ask a Research Question"
      submitLabel="Ask"
      width={600}
      canSubmit={text.length >= 8}
      onCancel={onClose}
      onSubmit={() => {
        onClose();
        ctx.askAi(looking === "contrary" ? `Find authority against this: ${text}` : text, { label: "Authority research" });
      }}
    >
      <FormField label="Question" hint="Answers cite only passages from Quorva Jyx's own copy of the law.">
        <TextArea
          value={question}
          onChange={setQuestion}
          rows={3}
          placeholder="Is reliance justifiable without inquiry where the parties have a long course of dealing?"
        />
      </FormField>
      <FormField label="Looking for">
        <SelectInput
          value={looking}
          onChange={(value) => setLooking(value as "support" | "contrary")}
          options={[
            { value: "support", label: "Support" },
            { value: "contrary", label: "Contrary authority" },
          ]}
        />
      </FormField>
    </SheetDialog>
  );
}
