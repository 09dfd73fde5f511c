// A pane whose settings this build doesn't offer yet: it says so instead of
// showing an empty page.

import type { LucideIcon } from "lucide-react";

export function PanePending({ label, icon: Icon }: { label: string; icon: LucideIcon }) {
  return (
    <div className="empty chrome-fill" data-testid="pane-pending">
      <Icon className="i" aria-hidden />
      <div className="t">{label}</div>
      <div className="s">These settings aren’t available in this version yet.</div>
    </div>
  );
}
