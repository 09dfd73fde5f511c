// What a pane shows while its data loads (nothing) and when it couldn't be read.

export function PaneFailure({ title }: { title: string }) {
  return (
    <div className="empty chrome-fill" role="alert">
      <div className="t">{title}</div>
    </div>
  );
}
