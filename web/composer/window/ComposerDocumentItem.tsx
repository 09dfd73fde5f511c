// The item view of kind "document": reads the document and the matter, shows
// why it can't open when it can't, and mounts the editor. A paper once read
// stays on screen when a later read fails (the notice above it says so); the
// failure takes its place only while there is nothing to show. Reload lets the old
// editor send what it holds first (its last save must land before the read,
// or the new editor would start a revision behind), then takes it down, reads
// the document again and mounts a new editor on the fresh copy.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { FileWarning, Lock } from "lucide-react";
import { useCallback, useRef, useState } from "react";
import { isAppError } from "../../bridge";
import { matterQuery, type ItemViewProps } from "../../shell";
import { RefreshNotice, useRecordState } from "../../shell/kit";
import { composerDocumentQuery, draftMissing } from "../calls";
import { unopenableDocument } from "../document";
import { controlSlots } from "../controls";
import { composerPanels } from "../panels";
import { ComposerEditor } from "./ComposerEditor";
import { fillComposerWindowSlots } from "./slots";

// The controls and the side panels around the paper come with the editor
// window's own chunk.
fillComposerWindowSlots({ ...controlSlots, panels: composerPanels });

export const noComposerAccess = "No access to Composer";

export default function ComposerDocumentItem({ ctx, id, mode }: ItemViewProps) {
  const client = useQueryClient();
  const matter = useQuery(matterQuery(ctx.matterId));
  const known = matter.data !== undefined;
  const canRead = known && ctx.can("composer.read");
  const query = composerDocumentQuery(ctx.matterId, id);
  const document = useQuery({ ...query, enabled: canRead });
  const reading = useRecordState(document, document.data);
  const [generation, setGeneration] = useState(0);
  const [reloading, setReloading] = useState(false);

  const flushRef = useRef<(() => Promise<unknown>) | null>(null);
  const reload = useCallback(() => {
    void (async () => {
      await flushRef.current?.().catch(() => {});
      setReloading(true);
      await client.refetchQueries({ queryKey: query.queryKey, exact: true }).catch(() => {});
      setGeneration((n) => n + 1);
      setReloading(false);
    })();
  }, [client, query.queryKey]);

  if (!known && matter.isError && !matter.isFetching) return <Unopenable message={unopenableDocument} retry={() => void matter.refetch()} />;
  if (!known) return <div className="empty">Opening…</div>;
  if (!canRead) {
    return (
      <div className="empty composer-empty" role="alert">
        <Lock className="i" aria-hidden />
        <div className="t">{noComposerAccess}</div>
      </div>
    );
  }
  if (reloading) return <div className="empty">Opening…</div>;
  if (reading.state.kind === "failed") {
    const failure = document.error;
    // The firm drive's failures say what to do about them.
    const drive = isAppError(failure) && (failure.code === "drive" || failure.message === draftMissing) ? failure.message : null;
    if (drive === null && reading.state.notFound) return <Unopenable message="Not found" retry={null} />;
    return <Unopenable message={drive ?? unopenableDocument} retry={reading.retry} />;
  }
  if (!document.data) return <div className="empty">Opening…</div>;
  return (
    <ComposerEditor
      key={generation}
      ctx={ctx}
      id={id}
      mode={mode}
      document={document.data}
      matterName={matter.data?.name ?? null}
      reload={reload}
      flushRef={flushRef}
      notice={<RefreshNotice state={reading.state} onRetry={reading.retry} />}
    />
  );
}

function Unopenable({ message, retry }: { message: string; retry: (() => void) | null }) {
  return (
    <div className="empty composer-empty" role="alert">
      <FileWarning className="i" aria-hidden />
      <div className="t">{message}</div>
      {retry ? (
        <button type="button" className="btn secondary" onClick={retry}>
          Try Again
        </button>
      ) : null}
    </div>
  );
}
