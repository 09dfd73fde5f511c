// The Ask AI panel at the right of the case window: questions streamed from
// the assistant with their answers laid out, and the specialist agents with
// their runs, polled until they finish.

import { useQueryClient } from "@tanstack/react-query";
import { AlertTriangle, ArrowUp, Bot, CheckCircle2, Copy, HardDrive, Loader2, Printer, Save, Sparkles, X } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorMessage, notifyIfUnfocused, printWindow, saveBytesFile } from "../../bridge";
import { countText, showToast, type AreaContext, type AskAiPanelProps } from "../../shell";
import { oncePerFrame, SubTabs } from "../../shell/kit";
import { useDrawnInStretches } from "../../shell/stretches";
import { agentCatalogue, agentEntry, askAssistant, pollAgentJob, runAgent, type Job } from "./client";
import {
  aiProgressText,
  answerAsHtml,
  answerAsText,
  answerFileName,
  answerSegments,
  chipText,
  citationOpens,
  readAnswer,
  stripCitations,
  answerParagraphs,
  type Answer,
  type Citation,
  type LaidSegment,
  type Progress,
  type Run,
  type Trust,
} from "./answerLayout";
import { askAiLocalContext } from "./localContext";

type Turn =
  | { type: "user"; text: string }
  | { type: "note"; text: string }
  | { type: "error"; text: string }
  | { type: "assistant"; question: string; answer: Answer; filesRead: number };

export const agentPollMs = 2000;

const active = (job: Job) => job.status === "QUEUED" || job.status === "RUNNING";

/**
 * The runs after one poll's replies: a run changes only when its status did,
 * and a finished run never moves back, whatever order replies came in.
 */
export function applyPolls(runs: readonly Job[], replies: readonly Job[]): { runs: Job[]; finished: Job[] } {
  const finished: Job[] = [];
  const next = runs.map((run) => {
    const reply = replies.find((job) => job.id === run.id);
    if (!reply || !active(run) || reply.status === run.status) return run;
    if (reply.status === "DONE") finished.push(reply);
    return reply;
  });
  return { runs: next, finished };
}

export function agentDisplayLabel(key: string): string {
  return agentEntry(key)?.label ?? "Agent";
}

export function AskAiPanel({ ctx, focus, pendingQuestion, onPendingUsed, onClose }: AskAiPanelProps) {
  const queryClient = useQueryClient();
  const [tab, setTab] = useState<"ask" | "agents">("ask");
  const [turns, setTurns] = useState<Turn[]>([]);
  const [input, setInput] = useState("");
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<Progress | null>(null);
  // Drafts stream in faster than frames: the panel draws the latest once a frame.
  const [progressLater] = useState(() => oncePerFrame<Progress | null>((report) => alive.current && setProgress(report)));
  const [runs, setRuns] = useState<Job[]>([]);
  const conversation = useRef<string | null>(null);
  const busyRef = useRef(false);
  const alive = useRef(true);
  const endRef = useRef<HTMLDivElement>(null);
  const label = focus?.label ?? null;

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const ask = useCallback(
    async (text: string) => {
      const question = text.trim();
      if (question === "" || busyRef.current) return;
      busyRef.current = true;
      setTab("ask");
      setInput("");
      setTurns((current) => [...current, { type: "user", text: question }]);
      setBusy(true);
      setProgress(null);
      const context = await askAiLocalContext(ctx.matterId, focus);
      if (context.blocked) setTurns((current) => [...current, { type: "note", text: "AI is off for firm-drive files" }]);
      try {
        const reply = await askAssistant(ctx.matterId, question, focus, conversation.current, (report) => {
          progressLater.push((report ?? null) as Progress | null);
        }, context.entries);
        const answer = readAnswer(reply);
        if (answer.conversationId) conversation.current = answer.conversationId;
        if (alive.current) setTurns((current) => [...current, { type: "assistant", question, answer, filesRead: context.entries.length }]);
      } catch (failure) {
        if (alive.current) setTurns((current) => [...current, { type: "error", text: errorMessage(failure, "The assistant could not answer.") }]);
      } finally {
        busyRef.current = false;
        progressLater.cancel();
        if (alive.current) {
          setBusy(false);
          setProgress(null);
        }
      }
    },
    [ctx.matterId, focus, progressLater],
  );

  // A question handed over while another is in flight waits until the panel is free.
  useEffect(() => {
    if (pendingQuestion === null || busy) return;
    onPendingUsed();
    void ask(pendingQuestion);
  }, [pendingQuestion, busy, ask, onPendingUsed]);

  const toEnd = useCallback(() => endRef.current?.scrollIntoView?.({ behavior: "smooth", block: "end" }), []);
  useEffect(toEnd, [turns, progress, toEnd]);

  const start = async (agent: string, task: string) => {
    const entry = agentEntry(agent);
    try {
      const job = await runAgent(ctx.matterId, agent, task, {
        personId: entry?.needsPerson ? focus?.personId : undefined,
        countId: entry?.needsCount ? focus?.countId : undefined,
      });
      setRuns((current) => [job, ...current]);
      setTab("agents");
    } catch (failure) {
      showToast(errorMessage(failure, "The agent didn’t start."), { tone: "error" });
    }
  };

  // Polls every run still going; one whose poll is out is not asked again.
  const polling = useRef(new Set<string>());
  const running = runs.some(active);
  useEffect(() => {
    if (!running) return;
    const timer = window.setInterval(() => {
      const due = runs.filter((run) => active(run) && !polling.current.has(run.id));
      for (const run of due) {
        polling.current.add(run.id);
        pollAgentJob(ctx.matterId, run)
          .then((reply) => {
            if (!alive.current) return;
            setRuns((current) => {
              const { runs: next, finished } = applyPolls(current, [reply]);
              for (const job of finished) announceDone(job);
              return next;
            });
          })
          .catch(() => {
            // A failed poll is tried again at the next turn.
          })
          .finally(() => polling.current.delete(run.id));
      }
    }, agentPollMs);
    return () => window.clearInterval(timer);
  }, [running, runs, ctx.matterId]); // eslint-disable-line react-hooks/exhaustive-deps

  const announced = useRef(new Set<string>());
  const announceDone = (job: Job) => {
    if (announced.current.has(job.id)) return;
    announced.current.add(job.id);
    const name = agentDisplayLabel(job.agent);
    showToast(`${name} finished · ${job.found} for review`, { action: { label: "Review", run: () => ctx.openArea("review") } });
    void notifyIfUnfocused(`${name} finished`, `${countText(job.found, "suggestion")} ${job.found === 1 ? "is" : "are"} waiting for review`, "ai");
    void queryClient.invalidateQueries({ queryKey: ["review"] });
    void queryClient.invalidateQueries({ queryKey: ["matter", ctx.matterId] });
  };

  const canRun = ctx.can("ai.query") && !ctx.readOnly;
  const openCitation = (citation: Citation) => {
    const kind = citationOpens[citation.kind];
    if (kind) ctx.openItem(kind, citation.id, citation.label);
  };
  const placeholder = label ? `Ask about ${label}` : "Ask about this case";

  return (
    <aside className="ai-panel" aria-label="Ask AI">
      <div className="ai-head">
        <Sparkles className="i" aria-hidden />
        <b>Ask AI</b>
        <span className="ai-scope" title={label ? `Asking about ${label}` : "Asking about the whole case"}>
          {label ?? "This case"}
        </span>
        <span className="grow" />
        <button type="button" className="icon-btn" aria-label="Close" onClick={onClose}>
          <X className="i" aria-hidden />
        </button>
      </div>
      <SubTabs
        tabs={[
          { key: "ask", label: "Ask" },
          { key: "agents", label: running ? "Agents · running" : "Agents" },
        ]}
        active={tab}
        onChange={(key) => setTab(key as "ask" | "agents")}
      />
      {tab === "ask" ? (
        <>
          <div className="ai-conv selectable">
            {turns.length === 0 && !busy && (
              <div className="empty muted">
                <Sparkles className="i" aria-hidden />
                <div className="t">{placeholder}</div>
              </div>
            )}
            {turns.map((turn, index) => (
              <TurnView key={index} turn={turn} ctx={ctx} onCite={openCitation} onAsk={(q) => void ask(q)} onRun={start} canRun={canRun} onGrow={toEnd} />
            ))}
            {busy && (
              <div className="ai-turn">
                <div className="ai-stage">
                  <Loader2 className="i spin" aria-hidden />
                  {aiProgressText(progress)}
                </div>
                {progress?.type === "draft" &&
                  answerParagraphs(stripCitations((progress.texts ?? []).join(""))).map((paragraph, index) => (
                    <p key={index} className="ai-draft">
                      {paragraph}
                    </p>
                  ))}
              </div>
            )}
            <div ref={endRef} />
          </div>
          <form
            className="ai-input"
            onSubmit={(event) => {
              event.preventDefault();
              void ask(input);
            }}
          >
            <textarea
              className="field"
              rows={3}
              value={input}
              placeholder={placeholder}
              aria-label={placeholder}
              onChange={(event) => setInput(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter" && !event.shiftKey) {
                  event.preventDefault();
                  void ask(input);
                }
              }}
            />
            <button type="submit" className="btn" aria-label="Ask" disabled={busy || input.trim() === ""}>
              <ArrowUp className="i" aria-hidden />
            </button>
          </form>
        </>
      ) : (
        <div className="ai-conv">
          {runs.length > 0 && (
            <section>
              <div className="ai-role">Runs</div>
              {runs.map((run) => (
                <div key={run.id} className="ai-keep">
                  <Bot className="i" aria-hidden />
                  <span className="grow">{agentEntry(run.agent)?.label ?? run.agent}</span>
                  {run.status === "DONE" ? (
                    <button type="button" className="btn secondary" onClick={() => ctx.openArea("review")}>
                      {run.found} to review
                    </button>
                  ) : run.status === "FAILED" ? (
                    <span className="pill red">Failed</span>
                  ) : (
                    <span className="pill violet">
                      <Loader2 className="i spin" aria-hidden /> Running
                    </span>
                  )}
                </div>
              ))}
            </section>
          )}
          <section>
            <div className="ai-role">Specialists</div>
            {agentCatalogue.map((agent) => {
              const hint = agent.needsPerson && !focus?.personId ? "Open a witness" : agent.needsCount && !focus?.countId ? "Open a count" : null;
              return (
                <div key={agent.key} className="ai-keep">
                  <span className="grow">{agent.label}</span>
                  {hint ? (
                    <span className="muted">{hint}</span>
                  ) : (
                    <button
                      type="button"
                      className="btn secondary"
                      disabled={!canRun}
                      onClick={() => void start(agent.key, `${agent.label} on ${label ?? "the case"}`)}
                    >
                      Run
                    </button>
                  )}
                </div>
              );
            })}
          </section>
        </div>
      )}
    </aside>
  );
}

function TurnView(props: {
  turn: Turn;
  ctx: AreaContext;
  onCite: (citation: Citation) => void;
  onAsk: (question: string) => void;
  onRun: (agent: string, task: string) => void;
  canRun: boolean;
  onGrow: () => void;
}) {
  const { turn } = props;
  if (turn.type === "user") return <div className="ai-q">{turn.text}</div>;
  if (turn.type === "error")
    return (
      <div className="ai-err">
        <AlertTriangle className="i" aria-hidden />
        {turn.text}
      </div>
    );
  if (turn.type === "note")
    return (
      <div className="ai-note">
        <HardDrive className="i" aria-hidden />
        {turn.text}
      </div>
    );
  return (
    <div className="ai-turn">
      <AnswerView
        question={turn.question}
        answer={turn.answer}
        onCite={props.onCite}
        onAsk={props.onAsk}
        onRun={props.onRun}
        canRun={props.canRun}
        onGrow={props.onGrow}
      />
      {turn.filesRead > 0 && (
        <div className="ai-note" title="The text was sent with this question only and was not stored.">
          <HardDrive className="i" aria-hidden />
          {turn.filesRead === 1 ? "1 file read from firm drive · not stored" : `${turn.filesRead} files read from firm drive · not stored`}
        </div>
      )}
    </div>
  );
}

function RunsView({ runs, onCite }: { runs: Run[]; onCite: (citation: Citation) => void }) {
  return (
    <>
      {runs.map((run, index) =>
        run.type === "text" ? (
          <span key={index}>{run.text}</span>
        ) : run.citation ? (
          <button key={index} type="button" className="ai-cite" title={run.citation.detail || run.citation.label} onClick={() => onCite(run.citation!)}>
            {chipText(run.label)}
          </button>
        ) : (
          <span key={index} className="ai-cite none" title="Source not in this answer’s list">
            source
          </span>
        ),
      )}
    </>
  );
}

/**
 * About this many characters of an answer are drawn in one frame; a longer
 * answer is drawn over the next frames. The first frame draws half as many:
 * it also takes the draft away and lays out the whole answer's segments.
 */
export const answerCharactersPerFrame = 8000;
const answerStretches = { first: answerCharactersPerFrame / 2, perFrame: answerCharactersPerFrame };

const runLength = (runs: Run[]) => runs.reduce((sum, run) => sum + (run.type === "text" ? run.text.length : run.label.length), 0);

/** How many of the answer's paragraphs (counted through its segments) are drawn, a stretch of characters a frame. */
function useDrawnParagraphs(laid: LaidSegment[], onGrow: (() => void) | undefined): { drawn: number; all: boolean } {
  const starts = useMemo(() => {
    const offsets: number[] = [];
    let offset = 0;
    for (const segment of laid)
      for (const runs of segment.paragraphs) {
        offsets.push(offset);
        offset += runLength(runs);
      }
    return offsets;
  }, [laid]);
  return useDrawnInStretches(laid, starts, answerStretches, onGrow);
}

export function AnswerView(props: {
  question: string;
  answer: Answer;
  onCite: (citation: Citation) => void;
  onAsk: (question: string) => void;
  onRun: (agent: string, task: string) => void;
  canRun: boolean;
  /** Told after each frame that drew more of a long answer. */
  onGrow?: () => void;
}) {
  const { question, answer, onCite } = props;
  const laidOut = useMemo(() => answerSegments(answer), [answer]);
  const { drawn, all } = useDrawnParagraphs(laidOut, props.onGrow);
  let before = 0;
  return (
    <div className="ai-a">
      {laidOut.map((laid, index) => {
        const shown = Math.min(laid.paragraphs.length, drawn - before);
        before += laid.paragraphs.length;
        if (shown < 0 || (shown === 0 && laid.paragraphs.length > 0)) return null;
        const whole = shown === laid.paragraphs.length;
        return (
          <section key={index} className={`ai-seg ${laid.role}`}>
            {laid.showHeading && <div className="ai-role">{laid.heading}</div>}
            {laid.paragraphs.slice(0, shown).map((runs, at) => (
              <p key={at}>
                <RunsView runs={runs} onCite={onCite} />
                {at === laid.paragraphs.length - 1 &&
                  laid.trailing.map((citation) => (
                    <button key={`${citation.kind}:${citation.id}`} type="button" className="ai-cite" title={citation.detail || citation.label} onClick={() => onCite(citation)}>
                      {chipText(citation.label)}
                    </button>
                  ))}
              </p>
            ))}
            {laid.paragraphs.length === 0 && laid.trailing.length > 0 && (
              <p>
                {laid.trailing.map((citation) => (
                  <button key={`${citation.kind}:${citation.id}`} type="button" className="ai-cite" title={citation.detail || citation.label} onClick={() => onCite(citation)}>
                    {chipText(citation.label)}
                  </button>
                ))}
              </p>
            )}
            {whole && (laid.segment.trust || laid.segment.inference) && (
              <div className="ai-keep">
                <TrustBadge trust={laid.segment.trust} />
                {laid.segment.inference && (
                  <span className="pill violet" title="Drawn from the sources, not stated in them · needs review">
                    Inference
                  </span>
                )}
              </div>
            )}
          </section>
        );
      })}
      {all && answer.missing && (
        <div className="ai-missing">
          <AlertTriangle className="i" aria-hidden /> {answer.missing}
        </div>
      )}
      {all && answer.actions.map((action, index) => {
        const entry = action.agent ? agentEntry(action.agent) : undefined;
        return (
          <div key={index} className="ai-proposal">
            <strong>
              <Sparkles className="i" aria-hidden /> Suggested · needs review
            </strong>
            <div>{action.type === "run_specialist" ? action.task : action.instruction}</div>
            {action.type === "run_specialist" ? (
              <button
                type="button"
                className="btn secondary"
                disabled={!props.canRun}
                onClick={() => props.onRun(action.agent ?? "", action.task ?? "")}
              >
                {entry ? `Run ${entry.label}` : "Run agent"}
              </button>
            ) : (
              <span className="muted">Drafting comes with Composer</span>
            )}
          </div>
        );
      })}
      {all && <AnswerActions question={question} answer={answer} />}
      {all && answer.followUps.length > 0 && (
        <div className="ai-follow">
          {answer.followUps.map((followUp) => (
            <button key={followUp} type="button" className="ai-link" onClick={() => props.onAsk(followUp)}>
              {followUp}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function TrustBadge({ trust }: { trust: Trust | null }) {
  if (!trust) return null;
  if (trust.status === "VERIFIED") {
    const tip = [
      "Every quotation, date, amount and long number was found in a cited record. It does not say the statement is true, or that it cites the right document.",
      ...trust.derived,
    ].join(" ");
    return (
      <span className="pill green" title={tip}>
        <CheckCircle2 className="i" aria-hidden /> Quotes and figures checked
      </span>
    );
  }
  if (trust.status === "FAILED")
    return (
      <span className="pill red" title={trust.failures.map((failure) => failure.message).join(" ")}>
        <AlertTriangle className="i" aria-hidden /> Failed a check
      </span>
    );
  return (
    <span className="pill amber" title={trust.notes.join(" ")}>
      Not fully checked
    </span>
  );
}

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const area = document.createElement("textarea");
    area.value = text;
    area.readOnly = true;
    area.style.position = "fixed";
    area.style.left = "-10000px";
    document.body.appendChild(area);
    area.select();
    try {
      return document.execCommand("copy");
    } catch {
      return false;
    } finally {
      area.remove();
    }
  }
}

/** Puts the answer's print form in the page, prints, and takes it out again. */
export async function printAnswer(question: string, answer: Answer): Promise<void> {
  document.querySelectorAll(".ai-print").forEach((element) => element.remove());
  const element = document.createElement("div");
  element.className = "ai-print";
  element.innerHTML = answerAsHtml(question, answer);
  document.body.appendChild(element);
  const started = Date.now();
  const cleanUp = () => {
    element.remove();
    window.removeEventListener("afterprint", cleanUp);
    document.removeEventListener("mousedown", onPress, true);
  };
  const onPress = () => {
    if (Date.now() - started >= 300) cleanUp();
  };
  window.addEventListener("afterprint", cleanUp);
  document.addEventListener("mousedown", onPress, true);
  try {
    await printWindow();
  } catch (failure) {
    cleanUp();
    showToast(errorMessage(failure, "Printing didn’t start."), { tone: "error" });
  }
}

export function AnswerActions({ question, answer }: { question: string; answer: Answer }) {
  return (
    <div className="ai-review">
      <span className="ai-meta violet">AI answer · needs review</span>
      <span className="grow" />
      <button
        type="button"
        className="icon-btn"
        aria-label="Copy"
        title="Copy"
        onClick={async () => {
          if (await copyText(answerAsText(question, answer))) showToast("Answer copied");
          else showToast("The answer could not be copied.", { tone: "error" });
        }}
      >
        <Copy className="i" aria-hidden />
      </button>
      <button
        type="button"
        className="icon-btn"
        aria-label="Save as Word"
        title="Save as Word…"
        onClick={async () => {
          try {
            const { answerToWord } = await import("./answerWord");
            const saved = await saveBytesFile(await answerToWord(question, answer), `${answerFileName(question)}.docx`, "docx");
            if (saved) showToast("Answer saved");
          } catch (failure) {
            showToast(errorMessage(failure, "The answer could not be saved."), { tone: "error" });
          }
        }}
      >
        <Save className="i" aria-hidden />
      </button>
      <button type="button" className="icon-btn" aria-label="Print" title="Print" onClick={() => void printAnswer(question, answer)}>
        <Printer className="i" aria-hidden />
      </button>
    </div>
  );
}
