import type Konva from "konva";
import { useCallback, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { CanvasExportOptions, CanvasImage } from "../export/exportOptions";
import { nextPaint } from "../export/pacing";
import type { BoardArea } from "../export/boardArea";
import { animationFrame, holdScreenDrawing, prepareExport, renderStageBands, type BandReceiver, type ExportOverrides } from "../export/stageImage";
import type { LatestProps } from "./boardProps";
import { EXPORT_DRAWN_MARGIN } from "./view/culling";

/** A part of the board beyond `area` that no card or arrow of the export meets: an empty scene. */
const outside = (area: BoardArea): BoardArea => ({ left: area.left + area.width + 1e7, top: area.top + area.height + 1e7, width: 0, height: 0 });

/**
 * The board rendered into an image, and while that runs, what the layers draw in place of their
 * on-screen settings (`overrides`, null otherwise).
 */
export function useCanvasExport(stageRef: RefObject<Konva.Stage | null>, latest: LatestProps) {
  const [overrides, setOverrides] = useState<ExportOverrides | null>(null);
  const exportCanvas = useCallback(
    async (options: CanvasExportOptions, receive: BandReceiver): Promise<CanvasImage> => {
      const stage = stageRef.current;
      if (!stage) throw new Error("Stage not ready");
      const { placement, overrides: forExport } = prepareExport(latest.current.nodes, options);
      // For each band, the cards and arrows that meet it are put into the scene with the overrides,
      // in the detail of the image's scale; the window meanwhile shows the board as it was, and the scene is put back once
      // the last band is drawn.
      const drawAgain = holdScreenDrawing(stage);
      try {
        await renderStageBands(stage, placement, receive, (drawn) => flushSync(() => setOverrides({ ...forExport, drawn })), EXPORT_DRAWN_MARGIN);
      } finally {
        // Back to the screen's scene in steps, each followed by a frame: the export's cards and
        // arrows taken away, the screen's put back, then the layers drawn once.
        flushSync(() => setOverrides((shown) => shown && { ...shown, drawn: outside(shown.area) }));
        await nextPaint();
        flushSync(() => setOverrides(null));
        await nextPaint();
        drawAgain();
        await animationFrame();
      }
      const { width, height } = placement;
      return { width, height, ...(placement.reducedToPercent === undefined ? {} : { reducedToPercent: placement.reducedToPercent }) };
    },
    [latest, stageRef],
  );
  return { overrides, exportCanvas };
}
