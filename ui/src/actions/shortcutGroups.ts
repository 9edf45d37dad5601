// The rows of the "Keyboard Shortcuts" dialog, in its order. A row names an action, whose label and
// keys it shows, or carries its own text and keys where no single action stands behind it.
export type ShortcutRow = { action: string } | { description: string; keys: readonly string[] };

export interface ShortcutGroup {
  title: string;
  rows: readonly ShortcutRow[];
}

export const SHORTCUT_GROUPS: readonly ShortcutGroup[] = [
  {
    title: "General",
    rows: [
      { action: "newProject" },
      { action: "search" },
      { action: "showSearchHelp" },
      { action: "showShortcuts" },
      { action: "toggleSidebar" },
      { action: "toggleInspector" },
    ],
  },
  {
    title: "Canvas",
    rows: [
      { action: "selectAll" },
      { action: "deselectAll" },
      { action: "deleteSelected" },
      { description: "Pan Canvas", keys: ["Space", "Drag"] },
      { action: "zoomIn" },
      { action: "zoomOut" },
      { action: "zoomFit" },
      { action: "toggleSnap" },
      { action: "toggleAlignmentGuides" },
      { action: "toggleCritical" },
      { action: "togglePrivilege" },
    ],
  },
  { title: "Edit", rows: [{ action: "undo" }, { action: "redo" }] },
  {
    title: "Export / Import",
    rows: [
      { action: "exportPdf" },
      { action: "exportPdfReport" },
      { action: "exportPng" },
      { action: "exportSvg" },
      { action: "exportProject" },
      { action: "importProject" },
    ],
  },
];
