import { AlertCircle, RotateCw } from "lucide-react";
import type { ReactNode } from "react";
import { viewState, type Reading, type ViewState } from "./viewState";

/** A query's result as the view-state hook reads it. */
export interface RetryableReading<T> extends Reading<T> {
  refetch: () => unknown;
}

/** The view's state and the "Try Again" that reads once more. */
export function useViewState<T>(query: RetryableReading<T>, isEmpty?: (data: T) => boolean): { state: ViewState<T>; retry: () => void } {
  return { state: viewState(query, isEmpty), retry: () => void query.refetch() };
}

/**
 * An item view's state: `record` is the query's record when it is the one
 * the view asks for (a query showing another item's record meanwhile counts
 * as not read yet).
 */
export function useRecordState<T>(query: Omit<RetryableReading<unknown>, "data">, record: T | null | undefined): { state: ViewState<T>; retry: () => void } {
  return useViewState({ data: record ?? undefined, error: query.error, isFetching: query.isFetching, refetch: query.refetch });
}

export interface ReadFailureProps {
  /** The view's own heading for the failure; without it the message stands alone. */
  title?: string;
  message?: string;
  onRetry: () => void;
  icon?: ReactNode;
  className?: string;
}

/** A read that failed: what went wrong and a way to read again. */
export function ReadFailure({ title, message, onRetry, icon, className }: ReadFailureProps) {
  return (
    <div className={className ? `empty read-failure ${className}` : "empty read-failure"} role="alert">
      {icon ?? <AlertCircle className="i" aria-hidden />}
      {title ? <div className="t">{title}</div> : null}
      {message ? <div className="read-failure-message">{message}</div> : null}
      <button type="button" className="btn" onClick={onRetry}>
        Try Again
      </button>
    </div>
  );
}

/** The quiet line over data that a later read could not bring up to date; nothing when there is none. */
export function RefreshNotice({ state, onRetry }: { state: ViewState<unknown>; onRetry: () => void }) {
  const notice = state.kind === "loaded" || state.kind === "empty" ? state.notice : null;
  if (notice === null) return null;
  return (
    <div className="refresh-notice" role="status">
      <span className="ellipsis">{notice}</span>
      <button type="button" className="link-btn" onClick={onRetry}>
        <RotateCw className="i" aria-hidden />
        Try Again
      </button>
    </div>
  );
}

/** The refresh notice of a query whose data the view shows. */
export function QueryNotice({ query }: { query: RetryableReading<unknown> }) {
  const { state, retry } = useViewState(query);
  return <RefreshNotice state={state} onRetry={retry} />;
}

/** A grid's loading line and empty area for the state: the area's empty text, or the failure. */
export function gridReading(state: ViewState<unknown>, empty: ReactNode, onRetry: () => void, failureTitle?: string): { loading: boolean; empty: ReactNode } {
  if (state.kind === "failed") return { loading: false, empty: <ReadFailure title={failureTitle} message={state.message} onRetry={onRetry} /> };
  return { loading: state.kind === "loading", empty };
}

export interface ItemReadingProps {
  state: ViewState<unknown>;
  onRetry: () => void;
  /** The failure's heading, such as "Can’t open this item"; a missing record reads "Not found". */
  failure: string;
  icon?: ReactNode;
  loading?: ReactNode;
  className?: string;
}

/** What an item view shows until it has its record: the opening line, or the failure. */
export function ItemReading({ state, onRetry, failure, icon, loading, className }: ItemReadingProps) {
  if (state.kind !== "failed") return <>{loading ?? <div className={className ? `empty ${className}` : "empty"} role="status">Opening…</div>}</>;
  return (
    <ReadFailure
      title={state.notFound ? "Not found" : failure}
      message={state.notFound ? undefined : state.message}
      onRetry={onRetry}
      icon={icon}
      className={className}
    />
  );
}
