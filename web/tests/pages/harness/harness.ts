// A page that hands the bridge's calls to the page tests, built with the
// application's own build settings so its chunks split as the application's do.

import {
  apiGet,
  chooseFiles,
  fetchFileUrl,
  loadNotification,
  loadPath,
  loadProcess,
  loadUpdater,
  notifyIfUnfocused,
  saveTextFile,
} from "../../../bridge";

const harness = {
  apiGet,
  chooseFiles,
  fetchFileUrl,
  saveTextFile,
  notifyIfUnfocused,
  permissionGranted: async () => (await loadNotification()).isPermissionGranted(),
  installUpdate: async () => {
    const update = await (await loadUpdater()).check();
    if (!update) return null;
    await update.downloadAndInstall();
    return update.version;
  },
  relaunch: async () => (await loadProcess()).relaunch(),
  join: async (...parts: string[]) => (await loadPath()).join(...parts),
};

(window as unknown as { harness: typeof harness }).harness = harness;
document.body.dataset.ready = "true";
