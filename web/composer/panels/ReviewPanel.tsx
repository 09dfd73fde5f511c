// The Review panel: "Ready to file", then the paper's tracked changes, then
// its comment threads.

import type { PanelHost } from "../window/slots";
import { CommentsPanel } from "./CommentsPanel";
import { ReadyToFilePanel } from "./ReadyToFilePanel";
import { TrackedChangesPanel } from "./TrackedChangesPanel";

export function ReviewPanel({ host }: { host: PanelHost }) {
  return (
    <div className="composer-pn composer-pn-review">
      <ReadyToFilePanel host={host} />
      <TrackedChangesPanel editor={host.editor} canEdit={host.canEdit} />
      <CommentsPanel host={host} />
    </div>
  );
}
