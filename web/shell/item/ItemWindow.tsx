// An item window: one item of a matter in a minimal frame (title bar, the
// item's view in mode "window", quick look, toasts, idle lock). No tabs, no
// sidebar, no Ask AI panel; links to other items open further item windows.

import { useQuery } from "@tanstack/react-query";
import { FileQuestionMark } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { dragRegionAttribute, errorMessage, isMac, openItem, runMenuCommand, useMenuCommand, windowTitle } from "../../bridge";
import { useWindowParts } from "../areas/parts";
import { itemComponent, type AreaContext } from "../areas/registry";
import { caseFlags } from "../case/caseModel";
import { Notices } from "../kit/Notices";
import { QuickLook, type QuickLookTarget } from "../chrome/QuickLook";
import { IdleLock } from "../idle/IdleLock";
import { matterQuery } from "../queries";
import { showToast } from "../toasts";
import { itemMenuCommands } from "./itemCommands";

export const askAiElsewhereText = "Ask AI is in the case window";
export const cantOpenItemText = "Can’t open this item";

export function ItemWindow({ matterId, kind, id }: { matterId: string; kind: string; id: string }) {
  const { areas } = useWindowParts();
  const matter = useQuery(matterQuery(matterId));
  const [inspector, setInspector] = useState(true);
  const [quick, setQuick] = useState<QuickLookTarget | null>(null);
  const [nativeTitle, setNativeTitle] = useState("");

  // The title open_item gave the window, read once.
  useEffect(() => {
    let live = true;
    windowTitle()
      .then((title) => {
        if (live && typeof title === "string") setNativeTitle(title);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  const flags = useMemo(() => caseFlags(matter.data), [matter.data]);
  const openAsWindow = useCallback(
    (otherKind: string, otherId: string, title: string) => {
      openItem(matterId, otherKind, otherId, title).catch((failure) =>
        showToast(errorMessage(failure, "That window didn’t open."), { tone: "error" }),
      );
    },
    [matterId],
  );

  const ctx = useMemo<AreaContext>(
    () => ({
      matterId,
      openArea: () => {},
      openItem: openAsWindow,
      openWindow: openAsWindow,
      quickLook: (quickKind, quickId, title) => setQuick({ kind: quickKind, id: quickId, title }),
      inspector,
      toggleInspector: () => setInspector((shown) => !shown),
      setStatus: () => {},
      can: flags.can,
      readOnly: flags.readOnly,
      askAi: () => void showToast(askAiElsewhereText),
    }),
    [matterId, openAsWindow, inspector, flags.can, flags.readOnly],
  );

  useMenuCommand((menuId) => runMenuCommand(itemMenuCommands, menuId, { toggleInspector: () => setInspector((shown) => !shown) }));

  const View = itemComponent(areas, kind);
  const matterName = matter.data?.name;
  return (
    <div className="window" data-testid="item-window" data-item-kind={kind} data-item-id={id}>
      <header className={isMac ? "titlebar mac" : "titlebar"} {...{ [dragRegionAttribute]: "" }} data-testid="titlebar">
        <div className="title">
          {nativeTitle}
          {matterName ? <span>{nativeTitle ? ` — ${matterName}` : matterName}</span> : null}
        </div>
      </header>
      <div className="win-body">
        <div className="main">
          {View ? (
            <View ctx={ctx} id={id} mode="window" />
          ) : (
            <div className="empty chrome-fill" role="alert">
              <FileQuestionMark className="i" aria-hidden />
              <div className="t">{cantOpenItemText}</div>
            </div>
          )}
        </div>
      </div>
      {quick ? <QuickLook target={quick} ctx={ctx} onClose={() => setQuick(null)} /> : null}
      <Notices />
      <IdleLock />
    </div>
  );
}
