// The board's stage rendered off-screen into an export image.
import Konva from "konva";
import { SceneCanvas } from "konva/lib/Canvas";
import { exportBox, placementArea } from "./canvasBounds";
import { fittedPlacement, type FittedPlacement } from "./canvasLimits";
import type { CanvasExportOptions } from "./exportOptions";
import { imageBands } from "./imageBands";
import { nextTask } from "./pacing";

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

/** A shape or group at the top of a layer, and the rows of board units it covers. */
interface PlacedChild {
  node: Konva.Node;
  top: number;
  bottom: number;
}

/** Milliseconds of measuring before the window is given back. */
const MEASURE_SLICE_MS = 40;

/**
 * The visible layers, bottom to top, each with its children and the rows they cover, measured in
 * slices with the window given back between them (a board of thousands of cards takes a while).
 */
async function placedLayers(stage: Konva.Stage): Promise<{ layer: Konva.Layer; children: PlacedChild[] }[]> {
  const layers = stage.getLayers().filter((layer) => layer.isVisible());
  let sliceStart = performance.now();
  const placed = [];
  for (const layer of layers) {
    const children: PlacedChild[] = [];
    for (const node of layer.getChildren()) {
      if (!node.isVisible()) continue;
      const box = node.getClientRect({ relativeTo: layer });
      children.push({ node, top: box.y, bottom: box.y + box.height });
      if (performance.now() - sliceStart > MEASURE_SLICE_MS) {
        await nextTask();
        sliceStart = performance.now();
      }
    }
    placed.push({ layer, children });
  }
  return placed;
}

/** Board units beyond a band's rows that a child may reach and still be drawn (antialiasing, rounding). */
const BAND_MARGIN = 2;

/**
 * Draws the stage's visible layers, bottom to top, at the export's scale and position into the
 * image one band of rows at a time, on one canvas of a band's size (pixel ratio 1), and hands each
 * band's pixels to `receive`. The stage itself is not moved: each layer's children that reach into
 * the band are drawn relative to the layer onto a canvas whose transform holds the export's scale
 * and the band's offset, as the layer's own drawing does, so the window goes on painting the board
 * as it was between bands. No layer of the board blends with a composite operation, so drawing them
 * one over another on one canvas gives the pixels of the stage's own rendering.
 */
export async function renderStageBands(stage: Konva.Stage, placement: FittedPlacement, receive: BandReceiver): Promise<void> {
  const { width, height, scale } = placement;
  const bands = imageBands(width, height);
  if (bands.length === 0) throw new Error(`the board could not be rendered at ${width} x ${height} pixels`);
  const layers = await placedLayers(stage);
  const canvas = new SceneCanvas({ width, height: bands[0].rows, pixelRatio: 1 });
  try {
    for (const band of bands) {
      if (canvas.height !== band.rows) canvas.setSize(width, band.rows);
      const context = canvas.getContext()._context;
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(0, 0, width, band.rows);
      const top = (band.top - placement.stageY) / scale - BAND_MARGIN;
      const bottom = (band.top + band.rows - placement.stageY) / scale + BAND_MARGIN;
      for (const { layer, children } of layers) {
        context.setTransform(scale, 0, 0, scale, placement.stageX, placement.stageY - band.top);
        for (const child of children) {
          if (child.bottom >= top && child.top <= bottom) child.node.drawScene(canvas, layer);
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
