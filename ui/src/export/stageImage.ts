// The board's stage rendered off-screen into an export image.
import Konva from "konva";
import { SceneCanvas } from "konva/lib/Canvas";
import { exportBox, placementArea } from "./canvasBounds";
import { fittedPlacement, type FittedPlacement } from "./canvasLimits";
import type { CanvasExportOptions } from "./exportOptions";
import { imageBands } from "./imageBands";

/** What the board's layers draw while an export renders, in place of their on-screen settings. */
export interface ExportOverrides {
  showGrid: boolean;
  showIcons: boolean;
  showLabels: boolean;
  showPrivilege: boolean;
  showCritical: boolean;
  /** the board area the image covers (board units): the background must reach over all of it */
  area: { left: number; top: number; width: number; height: number };
}

export const DEFAULT_PADDING = 40;
export const DEFAULT_SCALE = 2;

/**
 * The placement of an export of `cards` (reduced when the image would be too large for the web
 * view) and the overrides the layers draw it with.
 */
export function prepareExport(cards: readonly { posX: number; posY: number }[], options: CanvasExportOptions) {
  const placement = fittedPlacement(exportBox(cards), options.padding ?? DEFAULT_PADDING, options.scale ?? DEFAULT_SCALE);
  const overrides: ExportOverrides = {
    showGrid: options.includeGrid,
    showIcons: options.includeIcons,
    showLabels: options.includeLabels,
    showPrivilege: options.includePrivilege,
    showCritical: options.includeCriticalScores,
    area: placementArea(placement),
  };
  return { placement, overrides };
}

/** A band of the export image, drawn and read back: its first row and its RGBA pixels, and the whole image's size. */
export interface DrawnBand {
  top: number;
  pixels: ImageData;
  width: number;
  height: number;
}

/** Takes each drawn band, in order; the next band is drawn once the promise settles. */
export type BandReceiver = (band: DrawnBand) => Promise<void>;

/**
 * Draws the stage's visible layers, bottom to top, at the export's scale and position into the
 * image one band of rows at a time, on one canvas of a band's size (pixel ratio 1), and hands each
 * band's pixels to `receive`. The stage itself is not moved: the layers are drawn relative to
 * themselves onto a canvas whose transform holds the export's scale and the band's offset, as the
 * stage's own caching does, so the window goes on painting the board as it was between bands. No
 * layer of the board blends with a composite operation, so drawing them one over another on one
 * canvas gives the pixels of the stage's own rendering.
 */
export async function renderStageBands(stage: Konva.Stage, placement: FittedPlacement, receive: BandReceiver): Promise<void> {
  const { width, height, scale } = placement;
  const bands = imageBands(width, height);
  if (bands.length === 0) throw new Error(`the board could not be rendered at ${width} x ${height} pixels`);
  const canvas = new SceneCanvas({ width, height: bands[0].rows, pixelRatio: 1 });
  try {
    for (const band of bands) {
      if (canvas.height !== band.rows) canvas.setSize(width, band.rows);
      const context = canvas.getContext()._context;
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(0, 0, width, band.rows);
      for (const layer of stage.getLayers()) {
        if (!layer.isVisible()) continue;
        context.setTransform(scale, 0, 0, scale, placement.stageX, placement.stageY - band.top);
        const clears = layer.clearBeforeDraw();
        layer.clearBeforeDraw(false);
        try {
          layer.drawScene(canvas, layer);
        } finally {
          layer.clearBeforeDraw(clears);
        }
      }
      context.setTransform(1, 0, 0, 1, 0, 0);
      const pixels = context.getImageData(0, 0, width, band.rows);
      if (pixels.width !== width || pixels.height !== band.rows) {
        throw new Error(`the board could not be rendered at ${width} x ${height} pixels`);
      }
      await receive({ top: band.top, pixels, width, height });
    }
  } finally {
    canvas._releaseIsolationCanvas();
    Konva.Util.releaseCanvas(canvas._canvas);
  }
}

/** Resolves on the next animation frame, once the layers have drawn what was committed before it. */
export function animationFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}
