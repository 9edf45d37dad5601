import { useCallback, useRef, useState, type RefObject } from "react";
import type { BoardHandle } from "../board/Board";
import { EncoderPool } from "../export/encoding/encoderPool";
import { askSavePath, downloadPath } from "../export/exportFiles";
import type { ExportMode, ExportOptions, ImageFormat } from "../export/exportOptions";
import { exportBusyProgress, type ExportStep } from "../export/exportProgress";
import { exportImage, exportReport, type ExportServices, type ExportSubject } from "../export/exportRun";
import { framesSettled, pacedSteps } from "../export/pacing";
import { imagePdfPieces } from "../export/pdfWriter";
import { reportPdfBesideWindow } from "../export/reportWorker";
import { hostStagedFiles } from "../export/stagedFiles";
import { useNodeStore } from "../stores/nodeStore";
import { isProcessing, useProcessingStore } from "../stores/processingStore";
import { selectCurrentProject, useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import type { ExportKind } from "../shared/appOperations";
import { EXPORT_FAILED, failureAlert } from "./failureAlert";

/**
 * An export's work between two frames: frames at most 170 ms apart keep the busy overlay's progress
 * moving (the longest gap allowed is 250 ms; the rest is for the step that ends a slice, such as a
 * change of the scene, and for slow frames), and the fewer the pauses, the less they cost the work.
 */
const EXPORT_PACING = { sliceMs: 50, maxSliceMs: 120, frameGapMs: 170 };

/** The host's services; the export's steps reach `showStep` while the window is given back between them. */
const hostServices = (showStep: (step: ExportStep) => void): ExportServices => ({
  downloadPath,
  askSavePath,
  files: hostStagedFiles,
  encoders: () => new EncoderPool(),
  imagePdf: imagePdfPieces,
  reportPdf: reportPdfBesideWindow,
  checkpoint: pacedSteps(showStep, EXPORT_PACING),
  alert: (message) => window.alert(message),
});

/**
 * The image and PDF exports: the export dialog's state and the root's export operations. An export
 * runs as the window's one processing job, shared with the package export and the import; the
 * report tells the job how far it is, for the busy overlay.
 */
export function useExport(boardRef: RefObject<BoardHandle | null>) {
  const [format, setFormat] = useState<ImageFormat | null>(null);
  const [mode, setMode] = useState<ExportMode>("canvas");
  const [open, setOpen] = useState(false);
  const processing = useProcessingStore((state) => state.running !== null);
  const chosen = useRef<{ format: ImageFormat | null; mode: ExportMode }>({ format: null, mode: "canvas" });

  const choose = useCallback((nextFormat: ImageFormat | null, nextMode: ExportMode) => {
    chosen.current = { format: nextFormat, mode: nextMode };
    setFormat(nextFormat);
    setMode(nextMode);
  }, []);

  const openExport = useCallback(
    (kind: ExportKind) => {
      // Another export or an import is under way behind the busy overlay.
      if (isProcessing()) return;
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
    },
    [choose],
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
    const job = useProcessingStore.getState().begin();
    if (!job) return;
    job.show("export");
    setOpen(false);
    await framesSettled();
    const report = chosenMode === "report";
    const services = hostServices((step) => job.progress(exportBusyProgress(step, report)));
    try {
      if (report) await exportReport(options, subject(), services);
      else await exportImage(chosenFormat, options, subject(), services);
    } catch (failure) {
      console.error("[export] failed", failure);
      window.alert(failureAlert(EXPORT_FAILED, failure));
    } finally {
      choose(null, "canvas");
      job.end();
    }
  };

  return {
    openExport,
    dialog: { open, format, mode, isProcessing: processing, onOpenChange, onConfirm },
  };
}
