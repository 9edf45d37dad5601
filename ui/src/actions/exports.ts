// Board images and the PDF report; the export feature supplies the dialog.
import { defineAction } from "./action";

export const exportPdf = defineAction({
  id: "exportPdf",
  label: "Export PDF",
  keys: ["Mod", "Shift", "P"],
  run: (operations) => operations.openExport?.("pdf"),
});

// Ctrl+Alt+P is the privilege shield's key; the application menu gives the report Ctrl+Alt+R.
export const exportPdfReport = defineAction({
  id: "exportPdfReport",
  label: "Export PDF Report",
  keys: ["Mod", "Alt", "R"],
  run: (operations) => operations.openExport?.("pdf-report"),
});

export const exportPng = defineAction({
  id: "exportPng",
  label: "Export PNG",
  keys: ["Mod", "Shift", "N"],
  run: (operations) => operations.openExport?.("png"),
});

export const exportSvg = defineAction({
  id: "exportSvg",
  label: "Export SVG",
  keys: ["Mod", "Shift", "V"],
  run: (operations) => operations.openExport?.("svg"),
});
