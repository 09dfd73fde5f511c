// CONTEXT: web/setup/prefs is the preferences window: its frame (title strip,
// pane tool bar, menu commands), the pane table, the rows and switch the panes
// are drawn with, and the panes themselves. What belongs to this computer is
// read and written through web/bridge's local preferences; what lives on the
// web service goes through web/model and the shell's query cache.
// Imports: web/bridge, web/model, web/shell and its kit. Never another area's
// internals. Other modules use only what this file exports; the entry hands
// `PreferencesWindow` to the shell through the window parts.
// Tests: *.test.ts(x) beside each module, on the stand-in bridge of
// web/bridge/testing.ts.

export { PreferencesWindow } from "./PreferencesWindow";
export { preferencePaneList, preferencePanes, paneFromAddress, type PaneKey, type PaneProps, type PreferencePane } from "./panes";
export { PrefRow, Radios, SwitchButton, type PrefRowProps, type RadiosProps, type SwitchButtonProps } from "./controls";
export { GeneralPane, appVersionFallback } from "./GeneralPane";
export { AccountPane, SignaturePreview } from "./AccountPane";
export { SecurityPane } from "./SecurityPane";
export { DevicesPane } from "./DevicesPane";
export { FirmPane, FirmDetails } from "./FirmPane";
export { PeopleAndRoles, InvitePersonDialog, ChangeRoleDialog } from "./PeopleAndRoles";
export { EthicalWalls, ScreenDialog } from "./EthicalWalls";
export { FilesPane, CaseFolderRow, type CaseFolderRowProps } from "./FilesPane";
export { AiUsagePane } from "./AiUsagePane";
export { ConnectionsPane } from "./ConnectionsPane";
export { useFocusMatter, type FocusMatter } from "./useFocusMatter";
export { confidentialityLabels } from "./firmModel";
export {
  firmDecoders,
  firmWrites,
  type AccountReading,
  type AiUsageReading,
  type DeviceReading,
  type FirmDetailsReading,
  type FirmPersonReading,
  type IntegrationReading,
  type ScreenReading,
} from "./calls";
