// CONTEXT: web/shell/kit holds the parts every view of every window is drawn
// with and that know no particular screen: sheets and form fields, the
// undoable actions and the window's undo history, the context menu, the data
// grid, the inspector and its parts, the area toolbar and sub-tabs, and the
// list filter. Their pure models (sorting and column fitting, selection and
// keys, menu placement, the undo history) sit in plain modules beside the
// components and are tested without rendering; the components are tested
// with Testing Library. The classes they draw are the stylesheet's
// (web/styles). The grid virtualizes its rows (@tanstack/react-virtual), so
// long lists cost only what is on screen.
// Imports: web/bridge (errorMessage, modKeyLabel), the shell's stores and
// toasts, React, lucide-react. Never an area. No state of a screen and no
// service calls: owners keep the values, selections and what to save.
// gallery/ is a page of every part with sample data, for screenshots and
// benchmarks; it is not part of the kit's API.

export { AreaToolbar, SubTabs, type AreaToolbarProps, type SubTab, type SubTabsProps } from "./AreaToolbar";
export { ContextMenu, type ContextMenuProps } from "./ContextMenu";
export { DataGrid, type DataGridProps } from "./DataGrid";
export { oncePerFrame, type FrameLatest } from "./oncePerFrame";
export { createUnknownMessage, createWithReadBack, findCreated, sendWithReadBack, type CreateReadBack, type ReadBack } from "./readBack";
export { measuredRowHeight, spanOnScroll, type RowSpan } from "./rowWindow";
export {
  Checkbox,
  DateInput,
  FormField,
  FormGrid,
  SelectInput,
  TextArea,
  TextInput,
  type CheckboxProps,
  type DateInputProps,
  type FormFieldProps,
  type SelectInputProps,
  type SelectOption,
  type TextAreaProps,
  type TextInputProps,
} from "./fields";
export { lengthLimit, serviceFieldError, type FieldError } from "./fieldErrors";
export {
  columnMinWidth,
  compareSortValues,
  fitGridColumns,
  sortRows,
  type GridColumn,
  type SortDir,
  type SortState,
  type SortValue,
} from "./gridModel";
export {
  EmptyInspector,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  LinkRow,
  Prose,
  type InspectorHeadProps,
  type InspectorSectionProps,
  type KeyValueRow,
  type LinkRowProps,
} from "./Inspector";
export { csvCell, toCsv, type CsvCell, type CsvOptions } from "./csv";
export { xmlText } from "./xmlText";
export { filterRows, matchesFilter, useFilteredRows, type RowFilter } from "./matchesFilter";
export { listCount } from "./listCount";
export { readFailedSentence, refreshNotice, viewState, type Reading, type ViewState } from "./viewState";
export { gridReading, ItemReading, QueryNotice, ReadFailure, RefreshNotice, useRecordState, useViewState, type ItemReadingProps, type ReadFailureProps, type RetryableReading } from "./ReadingStates";
export type { MenuAction, MenuItem } from "./menuModel";
export { ConfirmSheet, SheetDialog, useSheetSubmit, type ConfirmSheetProps, type SheetDialogProps } from "./SheetDialog";
export {
  isTextFieldFocused,
  performOnce,
  performUndoable,
  redoLast,
  redoStack,
  undoLast,
  undoStack,
  UNDO_LIMIT,
  type PerformOptions,
  type UndoableAction,
} from "./undo";
export { isWriteRunning, onceAtATime, onceEach, runOnce, useWriteRunning, type Guarded } from "./writeOnce";
