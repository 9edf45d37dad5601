import { useCallback, useRef, useState } from "react";
import { failureText } from "../bridge";
import type { BusyKind, BusyProgress } from "../dialogs/BusyOverlay";
import type { ExportProjectDialogProps } from "../export/ExportProjectDialog";
import { listenPackageProgress } from "../export/hostPackage";
import { exportProjectPackage, type ProjectExportOptions } from "../export/projectExport";
import { importProjectPackage } from "../export/projectImport";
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

/** The root's package export (its dialog and the save) and the package import, with the busy overlay. */
export function useProjectPackage(setBusy: (kind: BusyKind | null) => void) {
  const [exportOpen, setExportOpen] = useState(false);
  const [processing, setProcessing] = useState(false);
  const [progress, setProgress] = useState<BusyProgress | null>(null);
  const importing = useRef(false);

  const openExportProject = useCallback(() => setExportOpen(true), []);

  const exportProject = useCallback(
    async (options: ProjectExportOptions) => {
      const project = selectCurrentProject(useProjectStore.getState());
      if (!project) {
        window.alert("No project selected.");
        return;
      }
      setProcessing(true);
      setBusy("export");
      setExportOpen(false);
      await nextFrame();
      try {
        await withPackageProgress(setProgress, () => exportProjectPackage(project, options));
      } catch (failure) {
        console.error("[export-project] failed", failure);
        window.alert("Export project failed. Please try again.");
      } finally {
        setProcessing(false);
        setBusy(null);
      }
    },
    [setBusy],
  );

  const importProject = useCallback(async () => {
    if (importing.current) return;
    importing.current = true;
    try {
      await withPackageProgress(setProgress, () => importProjectPackage(() => setBusy("import")));
    } catch (failure) {
      console.error("[import-project] failed", failure);
      window.alert(`Import failed. Please check the file and try again.\n${failureText(failure)}`);
    } finally {
      importing.current = false;
      setBusy(null);
    }
  }, [setBusy]);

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
  };
}
