// Every user action, registered once when the interface starts. A feature adds its own actions here.
import type { Action } from "./action";
import { toggleCritical, togglePrivilege } from "./analysisSwitches";
import { toggleAlignmentGuides, toggleGrid, toggleSnap } from "./boardSwitches";
import { deleteSelected } from "./deleteSelected";
import { openPreferences, showShortcuts } from "./dialogs";
import { exportPdf, exportPdfReport, exportPng, exportSvg } from "./exports";
import { redo, undo } from "./history";
import { newProject } from "./newProject";
import { toggleInspector, toggleSidebar } from "./panels";
import { exportProject, importProject } from "./projectPackage";
import { registerActions } from "./registry";
import { search, showSearchHelp } from "./search";
import { deselectAll, selectAll } from "./selection";
import { zoomFit, zoomIn, zoomOut } from "./zoom";

export const ALL_ACTIONS: readonly Action[] = [
  newProject,
  search,
  showSearchHelp,
  undo,
  redo,
  zoomIn,
  zoomOut,
  zoomFit,
  toggleSidebar,
  toggleInspector,
  toggleSnap,
  toggleAlignmentGuides,
  toggleGrid,
  exportPdf,
  exportPdfReport,
  exportPng,
  exportSvg,
  exportProject,
  importProject,
  selectAll,
  deselectAll,
  deleteSelected,
  toggleCritical,
  togglePrivilege,
  showShortcuts,
  openPreferences,
];

registerActions(ALL_ACTIONS);
