// The four menus of the top bar, entry by entry.
export type TopBarMenuEntry =
  | { action: string; label?: string; check?: boolean }
  | { heading: string }
  | { separator: true };

export interface TopBarMenu {
  title: string;
  /** Width of the open menu in pixels. */
  width: number;
  entries: readonly TopBarMenuEntry[];
}

const separator = { separator: true } as const;

export const TOP_BAR_MENUS: readonly TopBarMenu[] = [
  {
    title: "File",
    width: 192,
    entries: [
      { action: "newProject" },
      separator,
      { heading: "Export" },
      { action: "exportPdf", label: "PDF" },
      { action: "exportPdfReport", label: "PDF Report" },
      { action: "exportPng", label: "PNG" },
      { action: "exportSvg", label: "SVG" },
      { action: "exportProject" },
      { action: "importProject" },
      separator,
      { action: "search" },
    ],
  },
  { title: "Edit", width: 192, entries: [{ action: "undo" }, { action: "redo" }] },
  {
    title: "View",
    width: 224,
    entries: [
      { action: "selectAll" },
      { action: "deselectAll" },
      separator,
      { action: "toggleCritical" },
      { action: "togglePrivilege" },
      { action: "toggleSnap", check: true },
      { action: "toggleAlignmentGuides", check: true },
      separator,
      { action: "zoomIn" },
      { action: "zoomOut" },
      { action: "zoomFit" },
      separator,
      { action: "toggleSidebar" },
      { action: "toggleInspector" },
    ],
  },
  { title: "Help", width: 192, entries: [{ action: "showShortcuts" }, { action: "showSearchHelp" }] },
];
