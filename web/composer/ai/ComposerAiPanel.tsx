// The Ask AI side panel: runs a command against the record, shows what came
// back with the checks of each passage, enters a proposal as the assistant's
// tracked changes, and decides the suggestions standing in the document.
// Service text is drawn as text nodes only.

import { useCallback, useId, useMemo, useState, type KeyboardEvent } from "react";
import { errorMessage } from "../../bridge";
import { showToast } from "../../shell";
import { decideComposerAi, deepSearch, runComposerAi } from "../calls";
import { insertEvidenceCite, type EvidenceCiteMode } from "../cite";
import { PanelEmpty, PanelSection, revealBlock, useCurrentUser, useEditorTransactions } from "../panels";
import type { PanelHost } from "../window/slots";
import { applyAiProposal } from "./apply";
import { aiCommand, aiRunEnabled, aiRunLabel, offeredAiCommands, replacesSelection, type AiCommandKey } from "./commands";
import { aiTarget, cursorContext, displayedSegmentText, selectionChangedText, selectionForAi } from "./context";
import { aiSuggestionGroups, suggestionGroupLabel, type AiSuggestionGroup } from "./groups";
import {
  droppedAtomCount,
  droppedCitationsText,
  everyPassageFailedText,
  readAiReply,
  readDeepSearchReply,
  reasonGiven,
  replyIsEmpty,
  segmentBlocked,
  segmentFlagged,
  segmentStruck,
  segmentsToInsert,
  trustBadge,
  type AiSegment,
  type AiTrust,
  type DeepSearchResult,
} from "./reply";
import { aiOverrideReasons, aiPanelState, aiPanelStates, type AiPanelState } from "./state";

export const noAiAccessText = "No access to Ask Quorva Jyx";
const couldNotAnswer = "Quorva Jyx could not answer.";
const proposalHint = "Enters the document as a tracked change by Quorva Jyx, marked AI-drafted, until someone accepts it.";

/** The panel's state of one document, kept in the page across panel switches. */
function usePanelState(documentId: string): [AiPanelState, (change: Partial<AiPanelState>) => void] {
  const [state, setState] = useState(() => aiPanelState(documentId));
  const update = useCallback(
    (change: Partial<AiPanelState>) =>
      setState((previous) => {
        const next = { ...previous, ...change };
        aiPanelStates.set(documentId, next);
        return next;
      }),
    [documentId],
  );
  return [state, update];
}

export function ComposerTrustBadge({ trust }: { trust: AiTrust | null }) {
  const badge = trustBadge(trust);
  if (!badge) return null;
  return (
    <span className={`pill ${badge.tone}`} title={badge.tooltip}>
      {badge.label}
    </span>
  );
}

export function ComposerAiPanel({ host }: { host: PanelHost }) {
  const { ctx, editor, documentId } = host;
  const matterId = ctx.matterId;
  useEditorTransactions(editor);
  const user = useCurrentUser();
  const [state, update] = usePanelState(documentId);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const inputId = useId();

  const mayEdit = host.canEdit && ctx.can("composer.edit");
  const commands = useMemo(() => offeredAiCommands(mayEdit), [mayEdit]);
  const mode: AiCommandKey = commands.some((command) => command.key === state.mode) ? state.mode : commands[0].key;
  const command = aiCommand(mode)!;
  const hasSelection = !editor.state.selection.empty;
  const groups = aiSuggestionGroups(editor.state.doc);

  if (!ctx.can("assistant.panel") || !ctx.can("ai.query")) return <PanelEmpty>{noAiAccessText}</PanelEmpty>;

  const enabled = !busy && aiRunEnabled(mode, state.input, hasSelection);
  const showsInput = command.needs === "instruction" || command.needs === "query" || mode === "rewrite";

  const run = async () => {
    if (!enabled) return;
    setError(null);
    update({ reply: null, found: null, reason: "" });
    setBusy(true);
    try {
      if (mode === "search") {
        update({ found: readDeepSearchReply(await deepSearch(matterId, documentId, state.input)) });
      } else {
        const context = cursorContext(editor.state);
        const selection = selectionForAi(editor.state);
        const target = aiTarget(editor.state);
        const instruction = state.input.trim() === "" ? null : state.input.trim();
        const answer = await runComposerAi(matterId, documentId, {
          command: mode,
          instruction,
          section: context.section,
          paragraph: context.paragraph,
          selection: selection.text,
          blockId: context.blockId,
        });
        update({ reply: readAiReply(answer), target });
      }
    } catch (failure) {
      setError(errorMessage(failure, couldNotAnswer));
    } finally {
      setBusy(false);
    }
  };

  const onInputKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void run();
    }
  };

  const reply = state.reply;
  const replyCommand = reply?.command ?? null;
  const proposing = reply !== null && reply.proposes && mayEdit && replyCommand !== null;
  const atoms = state.target?.atoms ?? [];
  const dropped = reply && replyCommand && reply.proposes && replacesSelection(replyCommand) ? droppedAtomCount(reply.segments, atoms.length) : 0;

  const suggest = () => {
    if (!reply || !replyCommand || !state.target) return;
    const segments = segmentsToInsert(reply.segments, state.reason);
    const outcome = applyAiProposal(editor, { command: replyCommand, reply, target: state.target, segments, user });
    if (outcome === "stale") return setError(selectionChangedText);
    if (outcome === "empty") return setError(everyPassageFailedText);
    if (reasonGiven(state.reason) && segments.some(segmentFlagged) && reply.actionId !== "") aiOverrideReasons.set(reply.actionId, state.reason.trim());
    setError(null);
    update({ reply: null, reason: "" });
    showToast("Suggested in the document · Needs review");
  };

  const discard = () => {
    if (reply?.proposes && reply.actionId !== "") void decideComposerAi(matterId, documentId, reply.actionId, "reject").catch(() => {});
    update({ reply: null, reason: "" });
  };

  const decide = (group: AiSuggestionGroup, accept: boolean) => {
    if (accept) editor.commands.acceptChanges(group.changes);
    else editor.commands.rejectChanges(group.changes);
    if (group.actionId !== null) {
      const reason = aiOverrideReasons.get(group.actionId);
      void decideComposerAi(matterId, documentId, group.actionId, accept ? "accept" : "reject", accept ? reason : undefined).catch(() => {});
      aiOverrideReasons.delete(group.actionId);
    }
    editor.commands.focus();
  };

  const cite = (result: DeepSearchResult, citeMode: EvidenceCiteMode) => {
    if (result.snapshot) insertEvidenceCite(editor, { id: result.evidenceId, snapshot: result.snapshot }, citeMode);
  };

  const suggestLabel = replyCommand === "draft" ? "Suggest Insertion" : replyCommand === "footnote" ? "Suggest Footnote" : "Suggest Replacement";

  return (
    <div className="composer-pn composer-pn-ai">
      <fieldset className="composer-ai-commands">
        <legend>What to do</legend>
        {commands.map((option) => (
          <label key={option.key}>
            <input
              type="radio"
              name={`${inputId}-mode`}
              checked={option.key === mode}
              onChange={() => {
                setError(null);
                update({ mode: option.key });
              }}
            />
            {option.label}
          </label>
        ))}
      </fieldset>
      {showsInput ? (
        <textarea
          id={inputId}
          aria-label={command.placeholder ?? command.label}
          rows={3}
          placeholder={command.placeholder ?? undefined}
          value={state.input}
          onChange={(event) => update({ input: event.target.value })}
          onKeyDown={onInputKey}
        />
      ) : null}
      <div className="composer-ai-run">
        <button type="button" className="btn composer-pn-small" disabled={!enabled} onClick={() => void run()}>
          {aiRunLabel(mode, busy)}
        </button>
        <span className="composer-ai-hint">{command.hint}</span>
        {command.needs === "selection" && !hasSelection ? <span className="composer-ai-hint">No selection</span> : null}
      </div>
      {error !== null ? (
        <p className="composer-ai-error" role="alert">
          {error}
        </p>
      ) : null}

      {reply !== null ? (
        <section className={`composer-pn-card composer-ai-reply${reply.proposes ? " is-proposal" : ""}`} aria-live="polite">
          {reply.proposes ? <span className="pill violet">Proposal · Needs review</span> : null}
          {replyIsEmpty(reply) ? <p>Nothing came back</p> : null}
          {reply.segments.map((segment, index) => (
            <SegmentCard
              key={index}
              segment={segment}
              text={displayedSegmentText(segment.text, atoms)}
              struck={segmentStruck(segment, state.reason)}
              codes={reply.evidence}
              ctx={host.ctx}
            />
          ))}
          {reply.missing !== null ? (
            <p className="composer-ai-missing" role="note">
              {reply.missing}
            </p>
          ) : null}
          {reply.notes !== null ? <p>{reply.notes}</p> : null}
          {dropped > 0 ? <p>{droppedCitationsText(dropped)}</p> : null}
          {proposing && reply.segments.some(segmentFlagged) ? (
            <label className="composer-ai-reason">
              Reason to include flagged passages
              <input type="text" value={state.reason} onChange={(event) => update({ reason: event.target.value })} />
            </label>
          ) : null}
          {proposing && reply.segments.length > 0 ? (
            <div className="composer-ai-actions">
              <button type="button" className="btn composer-pn-small" disabled={reply.segments.every(segmentBlocked)} onClick={suggest}>
                {suggestLabel}
              </button>
              <button type="button" className="btn secondary composer-pn-small" onClick={discard}>
                Discard
              </button>
              <p className="composer-ai-hint">{proposalHint}</p>
            </div>
          ) : (
            <div className="composer-ai-actions">
              <button type="button" className="btn secondary composer-pn-small" onClick={() => update({ reply: null })}>
                Clear
              </button>
            </div>
          )}
        </section>
      ) : null}

      {groups.length > 0 ? (
        <PanelSection title="Suggestions in the Document" count={groups.length}>
          {groups.map((group) => (
            <div key={group.at} className="composer-pn-card composer-ai-suggestion">
              <span className="pill violet">Needs review</span>
              <button type="button" className="composer-pn-link" onClick={() => revealBlock(editor, group.blockId)}>
                {suggestionGroupLabel(group)}
              </button>
              {mayEdit ? (
                <span className="composer-ai-decide">
                  <button type="button" className="btn secondary composer-pn-small" onClick={() => decide(group, true)}>
                    Accept
                  </button>
                  <button type="button" className="btn secondary composer-pn-small" onClick={() => decide(group, false)}>
                    Reject
                  </button>
                </span>
              ) : null}
            </div>
          ))}
        </PanelSection>
      ) : null}

      {state.found !== null ? (
        <PanelSection title="Found in the Record" count={state.found.results.length}>
          {state.found.results.map((result) => (
            <div key={result.evidenceId} className="composer-pn-card composer-ai-result">
              <strong>{result.snapshot?.code ?? result.evidenceId}</strong>{" "}
              <span className={`pill ${relationTone[result.relation]}`}>{relationLabel[result.relation]}</span>
              {result.snapshot?.title ? <div>{result.snapshot.title}</div> : null}
              <p>{result.reason}</p>
              {mayEdit && result.snapshot ? (
                <>
                  <button type="button" className="btn composer-pn-small" onClick={() => cite(result, "cite")}>
                    Cite
                  </button>
                  <button type="button" className="btn secondary composer-pn-small" onClick={() => cite(result, "footnote")}>
                    Footnote
                  </button>
                </>
              ) : null}
              <button type="button" className="btn secondary composer-pn-small" onClick={() => ctx.quickLook("evidence", result.evidenceId, result.snapshot?.code ?? "Evidence")}>
                Open
              </button>
            </div>
          ))}
          {state.found.missing !== null ? (
            <p className="composer-ai-missing" role="note">
              {state.found.missing}
            </p>
          ) : null}
        </PanelSection>
      ) : null}
    </div>
  );
}

const relationLabel = { supports: "Supports", contradicts: "Contradicts", related: "Related" } as const;
const relationTone = { supports: "green", contradicts: "red", related: "slate" } as const;

interface SegmentCardProps {
  segment: AiSegment;
  text: string;
  struck: boolean;
  codes: Record<string, { code: string }>;
  ctx: PanelHost["ctx"];
}

function SegmentCard({ segment, text, struck, codes, ctx }: SegmentCardProps) {
  return (
    <div className="composer-ai-segment">
      <ComposerTrustBadge trust={segment.trust} />
      {segment.inference ? <span className="pill amber">Inference</span> : null}
      <p className={struck ? "is-struck" : undefined}>{struck ? <s>{text}</s> : text}</p>
      {segment.citations.length > 0 ? (
        <div className="composer-ai-citations">
          {segment.citations.map((citation, index) =>
            citation.kind === "EVIDENCE" ? (
              <button key={index} type="button" className="composer-pn-link" onClick={() => ctx.quickLook("evidence", citation.id, codes[citation.id]?.code || citation.label || "Evidence")}>
                {(codes[citation.id]?.code || citation.label || citation.id) + (citation.page !== null ? ` at ${citation.page}` : "")}
              </button>
            ) : (
              <span key={index} className="pill slate">
                {citation.label}
              </span>
            ),
          )}
        </div>
      ) : null}
      {segment.trust?.status === "FAILED" ? segment.trust.failures.map((failure, index) => <p key={index} className="composer-ai-failure">{failure.message}</p>) : null}
      {segment.violations.map((violation, index) => (
        <p key={index} className="composer-ai-violation">
          {violation.message}
        </p>
      ))}
    </div>
  );
}
