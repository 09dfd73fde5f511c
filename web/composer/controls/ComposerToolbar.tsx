// The formatting bar over the paper. Every command runs on the focused
// editor; a press on a tool keeps the focus (and so the selection) in the
// paper. While the paper is read-only only finding and comments stay usable.

import type { ChainedCommands, Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import {
  AlignCenter,
  AlignJustify,
  AlignLeft,
  AlignRight,
  BookOpen,
  Bold,
  FileDiff,
  IndentDecrease,
  IndentIncrease,
  Italic,
  List,
  ListOrdered,
  MessageSquare,
  Paperclip,
  Pilcrow,
  Quote,
  Redo2,
  Search,
  SeparatorHorizontal,
  Superscript,
  Table,
  Underline,
  Undo2,
  type LucideIcon,
} from "lucide-react";
import type { CourtFormatRecord } from "../formats";
import {
  indentParagraphs,
  paragraphStyle,
  paragraphStyleChoices,
  setParagraphStyle,
  shortcutText,
  toolbarState,
  type Alignment,
  type ParagraphStyle,
} from "./toolbarState";

export interface ToolButtonProps {
  label: string;
  shortcut?: string;
  icon?: LucideIcon;
  /** Shown as text beside the icon (or alone without one). */
  text?: string;
  pressed?: boolean;
  disabled?: boolean;
  danger?: boolean;
  className?: string;
  onRun: () => void;
}

/** One tool: its label names it, the tooltip adds the shortcut, and a press never takes the focus. */
export function ToolButton({ label, shortcut, icon: Icon, text, pressed, disabled, danger, className, onRun }: ToolButtonProps) {
  const classes = ["composer-tool", pressed ? "on" : "", danger ? "danger" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={classes}
      title={shortcut ? `${label} (${shortcut})` : label}
      aria-label={label}
      aria-pressed={pressed}
      disabled={disabled}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onRun}
    >
      {Icon ? <Icon className="i" aria-hidden /> : null}
      {text ? <span>{text}</span> : null}
    </button>
  );
}

function Separator() {
  return <span className="composer-tool-sep" aria-hidden />;
}

export interface ComposerToolbarProps {
  editor: Editor;
  format: CourtFormatRecord;
  /** Whether the document records changes now. */
  tracking: boolean;
  /** Whether the paper takes input; the editor's own flag is read too. */
  editable: boolean;
  /** Given only while editable. */
  onTracking?: () => void;
  onFind: () => void;
  onCite?: () => void;
  onExhibit?: () => void;
  /** Given when a panel for comments exists. */
  onComment?: () => void;
}

const alignTools: readonly { value: Alignment; label: string; icon: LucideIcon }[] = [
  { value: "left", label: "Align left", icon: AlignLeft },
  { value: "center", label: "Center", icon: AlignCenter },
  { value: "right", label: "Align right", icon: AlignRight },
  { value: "justify", label: "Justify", icon: AlignJustify },
];

export function ComposerToolbar({ editor, format, tracking, editable, onTracking, onFind, onCite, onExhibit, onComment }: ComposerToolbarProps) {
  // Whether the paper may be edited comes from the window, which sets the
  // editor to match: the editor's own flag changes without a transaction, so
  // a bar that read it would keep the old answer until the next one.
  const state = useEditorState({ editor, selector: ({ editor: current }) => toolbarState(current) });
  const off = !editable;
  const run = (command: (chain: ChainedCommands) => ChainedCommands) => () => void command(editor.chain().focus()).run();
  const formatNote = `Set by the court format: ${format.label}`;

  return (
    <div className="composer-toolbar" role="toolbar" aria-label="Formatting">
      <ToolButton label="Undo" shortcut={shortcutText("Z", { mod: true })} icon={Undo2} disabled={off || !state.canUndo} onRun={run((c) => c.undo())} />
      <ToolButton label="Redo" shortcut={shortcutText("Z", { mod: true, shift: true })} icon={Redo2} disabled={off || !state.canRedo} onRun={run((c) => c.redo())} />
      <Separator />
      <select
        className="input composer-style-choice"
        aria-label="Paragraph style"
        title="Paragraph style"
        disabled={off}
        value={paragraphStyle(state)}
        onChange={(event) => setParagraphStyle(editor, event.target.value as ParagraphStyle)}
      >
        {paragraphStyleChoices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
      <input className="input composer-font-box" aria-label="Font" title={formatNote} value={format.font.family} readOnly disabled={off} tabIndex={-1} />
      <input className="input composer-size-box" aria-label="Font size" title={formatNote} value={String(format.font.sizePt)} readOnly disabled={off} tabIndex={-1} />
      <Separator />
      <ToolButton label="Bold" shortcut={shortcutText("B", { mod: true })} icon={Bold} pressed={state.bold} disabled={off} onRun={run((c) => c.toggleBold())} />
      <ToolButton label="Italic" shortcut={shortcutText("I", { mod: true })} icon={Italic} pressed={state.italic} disabled={off} onRun={run((c) => c.toggleItalic())} />
      <ToolButton label="Underline" shortcut={shortcutText("U", { mod: true })} icon={Underline} pressed={state.underline} disabled={off} onRun={run((c) => c.toggleUnderline())} />
      <Separator />
      {alignTools.map((tool) => (
        <ToolButton
          key={tool.value}
          label={tool.label}
          icon={tool.icon}
          pressed={state.alignment === tool.value}
          disabled={off}
          onRun={run((c) => c.setTextAlign(tool.value))}
        />
      ))}
      <Separator />
      <ToolButton label="Numbered paragraph" shortcut={shortcutText("N", { mod: true, alt: true })} icon={Pilcrow} pressed={state.numbered} disabled={off} onRun={run((c) => c.toggleNumbered())} />
      <ToolButton label="Bulleted list" icon={List} pressed={state.bulletList} disabled={off} onRun={run((c) => c.toggleBulletList())} />
      <ToolButton label="Numbered list" icon={ListOrdered} pressed={state.orderedList} disabled={off} onRun={run((c) => c.toggleOrderedList())} />
      <ToolButton label="Decrease indent" shortcut={shortcutText("Tab", { shift: true })} icon={IndentDecrease} disabled={off} onRun={() => indentParagraphs(editor, -1)} />
      <ToolButton label="Increase indent" shortcut={shortcutText("Tab")} icon={IndentIncrease} disabled={off} onRun={() => indentParagraphs(editor, 1)} />
      <ToolButton label="Block quote" icon={Quote} pressed={state.blockquote} disabled={off} onRun={run((c) => c.toggleBlockquote())} />
      <Separator />
      {onCite ? <ToolButton label="Insert citation" icon={BookOpen} disabled={off} onRun={onCite} /> : null}
      {onExhibit ? <ToolButton label="Insert exhibit" icon={Paperclip} disabled={off} onRun={onExhibit} /> : null}
      <ToolButton label="Footnote" shortcut={shortcutText("F", { mod: true, alt: true })} icon={Superscript} disabled={off} onRun={run((c) => c.insertFootnote())} />
      <ToolButton
        label="Table"
        icon={Table}
        pressed={state.table}
        disabled={off}
        onRun={run((c) => c.insertTable({ rows: 3, cols: 3, withHeaderRow: true }))}
      />
      <ToolButton label="Page break" shortcut={shortcutText("↵", { mod: true })} icon={SeparatorHorizontal} disabled={off} onRun={run((c) => c.insertPageBreak())} />
      {onComment ? (
        <>
          <Separator />
          <ToolButton label="Comment" icon={MessageSquare} onRun={onComment} />
        </>
      ) : null}
      <Separator />
      {onTracking ? (
        <ToolButton
          label={tracking ? "Stop tracking changes" : "Track changes"}
          icon={FileDiff}
          text={tracking ? "Stop tracking changes" : "Track changes"}
          pressed={tracking}
          disabled={off}
          onRun={onTracking}
        />
      ) : null}
      <ToolButton label="Find and replace" shortcut={shortcutText("F", { mod: true })} icon={Search} onRun={onFind} />
      {editable && state.table ? (
        <span className="composer-table-tools">
          <ToolButton label="Add row" text="Add row" onRun={run((c) => c.addRowAfter())} />
          <ToolButton label="Add column" text="Add column" onRun={run((c) => c.addColumnAfter())} />
          <ToolButton label="Delete row" text="Delete row" onRun={run((c) => c.deleteRow())} />
          <ToolButton label="Delete table" text="Delete table" danger onRun={run((c) => c.deleteTable())} />
        </span>
      ) : null}
    </div>
  );
}
