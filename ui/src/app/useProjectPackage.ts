import { useCallback, useState } from "react";
import { failureAlert, IMPORT_FAILED } from "./failureAlert";
import type { BusyProgress } from "../dialogs/BusyOverlay";
import type { PackageFilesReport } from "../dialogs/PackageFilesNotice";
import type { ExportProjectDialogProps } from "../package/ExportProjectDialog";
import { listenPackageProgress } from "../package/hostPackage";
import { exportProjectPackage, type ProjectExportOptions } from "../package/projectExport";
import { importProjectPackage } from "../package/projectImport";
import { isProcessing, useProcessingStore } from "../stores/processingStore";
import { selectCurrentProject, useProjectStore } from "../stores/projectStore";

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Runs `work` while the host's package progress reaches `show`; `show(null)` once it ended. */
async function withPackageProgress<T>(show: (progress: BusyProgress | null) => void, work: () => Promise<T>): Promise<T> {
  const unlisten = await listenPackageProgress(show);
  try {
    return await work();
  } finally {
    unlisten();
    show(null);
  }
}

/**
 * The root's package export (its dialog and the save) and the package import, each run as the
 * window's one processing job (shared with the image exports), which shows the busy overlay with
 * the host's progress.
 */
export function useProjectPackage() {
  const [exportOpen, setExportOpen] = useState(false);
  const processing = useProcessingStore((state) => state.running !== null);
  const [progress, setProgress] = useState<BusyProgress | null>(null);
  // What the last export or import left out, told once it is done.
  const [filesReport, setFilesReport] = useState<PackageFilesReport | null>(null);

  const openExportProject = useCallback(() => {
    if (!isProcessing()) setExportOpen(true);
  }, []);

  const exportProject = useCallback(
    async (options: ProjectExportOptions) => {
      const project = selectCurrentProject(useProjectStore.getState());
      if (!project) {
        window.alert("No project selected.");
        return;
      }
      const job = useProcessingStore.getState().begin();
      if (!job) return;
      job.show("export");
      setExportOpen(false);
      await nextFrame();
      try {
        const written = await withPackageProgress(setProgress, () => exportProjectPackage(project, options));
        if (written && written.unreadableFiles > 0) {
          setFilesReport({ kind: "export", count: written.unreadableFiles, names: written.firstUnreadableNames });
        }
      } catch (failure) {
        console.error("[export-project] failed", failure);
        window.alert(failureAlert("Export project failed. Please try again.", failure));
      } finally {
        job.end();
      }
    },
    [],
  );

  const importProject = useCallback(async () => {
    const job = useProcessingStore.getState().begin();
    if (!job) return;
    try {
      const imported = await withPackageProgress(setProgress, () => importProjectPackage(() => job.show("import")));
      if (imported && imported.leftOut.count > 0) setFilesReport({ kind: "import", ...imported.leftOut });
    } catch (failure) {
      console.error("[import-project] failed", failure);
      window.alert(failureAlert(IMPORT_FAILED, failure));
    } finally {
      job.end();
    }
  }, []);

  const exportDialog: ExportProjectDialogProps = {
    open: exportOpen,
    isProcessing: processing,
    onOpenChange: setExportOpen,
    onConfirm: (options) => void exportProject(options),
  };
  return {
    operations: { openExportProject, importProject: () => void importProject() },
    exportDialog,
    progress,
    filesNotice: { report: filesReport, onClose: () => setFilesReport(null) },
  };
}
