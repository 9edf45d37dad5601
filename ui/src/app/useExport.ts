import { useCallback, useRef, useState, type RefObject } from "react";
import type { BoardHandle } from "../board/Board";
import type { BusyKind } from "../dialogs/BusyOverlay";
import { askSavePath, downloadPath, writeBase64File, writeTextFile } from "../export/exportFiles";
import type { ExportMode, ExportOptions, ImageFormat } from "../export/exportOptions";
import { exportImage, exportReport, type ExportServices, type ExportSubject } from "../export/exportRun";
import { buildImagePdf, buildReportPdf, pdfBase64 } from "../export/pdfWriter";
import { animationFrame } from "../export/stageImage";
import { useNodeStore } from "../stores/nodeStore";
import { selectCurrentProject, useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import type { ExportKind } from "../shared/appOperations";

const hostServices: ExportServices = {
  downloadPath,
  askSavePath,
  writeTextFile,
  writeBase64File,
  imagePdf: async (image) => pdfBase64(await buildImagePdf(image)),
  reportPdf: async (input) => pdfBase64(await buildReportPdf(input)),
  alert: (message) => window.alert(message),
};

interface ExportHookInputs {
  boardRef: RefObject<BoardHandle | null>;
  /** the window's busy overlay, shared with the package export and import */
  busy: BusyKind | null;
  setBusy(kind: BusyKind | null): void;
}

/** The image and PDF exports: the export dialog's state and the root's export operations. */
export function useExport({ boardRef, busy, setBusy }: ExportHookInputs) {
  const [format, setFormat] = useState<ImageFormat | null>(null);
  const [mode, setMode] = useState<ExportMode>("canvas");
  const [open, setOpen] = useState(false);
  const busyRef = useRef(busy);
  busyRef.current = busy;
  const chosen = useRef<{ format: ImageFormat | null; mode: ExportMode }>({ format: null, mode: "canvas" });

  const choose = useCallback((nextFormat: ImageFormat | null, nextMode: ExportMode) => {
    chosen.current = { format: nextFormat, mode: nextMode };
    setFormat(nextFormat);
    setMode(nextMode);
  }, []);

  const openExport = useCallback(
    (kind: ExportKind) => {
      // Another export or an import is under way behind the busy overlay.
      if (busyRef.current) return;
      if (kind === "pdf-report") choose("pdf", "report");
      else choose(kind, "canvas");
      setOpen(true);
    },
    [choose],
  );

  const onOpenChange = useCallback(
    (next: boolean) => {
      if (next) {
        setOpen(true);
        return;
      }
      setOpen(false);
      choose(null, "canvas");
      if (busyRef.current === "export") setBusy(null);
    },
    [choose, setBusy],
  );

  const subject = (): ExportSubject => ({
    project: selectCurrentProject(useProjectStore.getState()),
    board: boardRef.current,
    nodes: () => useNodeStore.getState().nodes,
    relationships: () => useRelationshipStore.getState().relationships,
  });

  const onConfirm = async (options: ExportOptions) => {
    const { format: chosenFormat, mode: chosenMode } = chosen.current;
    if (!chosenFormat) return;
    setBusy("export");
    setOpen(false);
    await animationFrame();
    try {
      if (chosenMode === "report") await exportReport(options, subject(), hostServices);
      else await exportImage(chosenFormat, options, subject(), hostServices);
    } catch (failure) {
      console.error("[export] failed", failure);
      window.alert("Export failed. Please try again.");
    } finally {
      choose(null, "canvas");
      setBusy(null);
    }
  };

  return {
    openExport,
    dialog: { open, format, mode, isProcessing: busy === "export", onOpenChange, onConfirm },
  };
}
