// The pane of an area or item kind that has no view yet: never a blank tab.

import type { LucideIcon } from "lucide-react";

export function AreaPlaceholder({ title, icon: Icon, phase }: { title: string; icon: LucideIcon; phase: number }) {
  return (
    <div className="empty chrome-fill" data-testid="area-placeholder">
      <Icon className="i" aria-hidden />
      <div className="t">{title}</div>
      <span className="pill slate">Phase {phase}</span>
    </div>
  );
}
