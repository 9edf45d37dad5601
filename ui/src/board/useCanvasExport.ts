import type Konva from "konva";
import { useCallback, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { CanvasExportOptions, CanvasImage } from "../export/exportOptions";
import { animationFrame, prepareExport, renderStageImage, type ExportOverrides } from "../export/stageImage";
import type { LatestProps } from "./boardProps";

/**
 * The board rendered into an image, and while that runs, what the layers draw in place of their
 * on-screen settings (`overrides`, null otherwise).
 */
export function useCanvasExport(stageRef: RefObject<Konva.Stage | null>, latest: LatestProps) {
  const [overrides, setOverrides] = useState<ExportOverrides | null>(null);
  const exportCanvas = useCallback(
    async (options: CanvasExportOptions): Promise<CanvasImage> => {
      const stage = stageRef.current;
      if (!stage) throw new Error("Stage not ready");
      const { placement, overrides: forExport } = prepareExport(latest.current.nodes, options);
      // Every card and arrow of the board, in full detail with the overrides, is put into the
      // scene and rendered off-screen at once; the scene is put back before the next frame, so
      // the window never paints (nor hit-tests) a whole large board on the way.
      try {
        flushSync(() => setOverrides(forExport));
        return renderStageImage(stage, placement, options);
      } finally {
        flushSync(() => setOverrides(null));
        await animationFrame();
      }
    },
    [latest, stageRef],
  );
  return { overrides, exportCanvas };
}
