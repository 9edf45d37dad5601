// The board's stage rendered off-screen into an export image.
import Konva from "konva";
import { SceneCanvas } from "konva/lib/Canvas";
import { holdsPng } from "./dataUrl";
import { exportBox, placementArea } from "./canvasBounds";
import { fittedPlacement, type FittedPlacement } from "./canvasLimits";
import type { CanvasExportOptions, CanvasImage } from "./exportOptions";
import { svgWrapping } from "./svgDocument";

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

/**
 * The stage's visible layers, bottom to top, drawn over one another on one canvas of `width` x
 * `height` pixels (pixel ratio 1), as a PNG data URL. The stage's own rendering gives each layer a
 * canvas of the image's size first; at an export's size those canvases cost far more than the
 * drawing. No layer of the board blends with a composite operation, so the pixels are the same.
 */
function renderLayers(stage: Konva.Stage, width: number, height: number, withPixels: boolean) {
  const canvas = new SceneCanvas({ width, height, pixelRatio: 1 });
  try {
    for (const layer of stage.getLayers()) {
      if (!layer.isVisible()) continue;
      const clears = layer.clearBeforeDraw();
      layer.clearBeforeDraw(false);
      try {
        layer.drawScene(canvas);
      } finally {
        layer.clearBeforeDraw(clears);
      }
    }
    const png = canvas._canvas.toDataURL("image/png");
    const pixels = withPixels && holdsPng(png) ? canvas.getContext()._context.getImageData(0, 0, width, height) : undefined;
    return { png, pixels };
  } finally {
    canvas._releaseIsolationCanvas();
    Konva.Util.releaseCanvas(canvas._canvas);
  }
}

/**
 * Renders the stage at the export's scale and position into a PNG (pixel ratio 1) and puts the
 * stage's own scale and position back; for "svg" the PNG is wrapped in an SVG document.
 */
export function renderStageImage(stage: Konva.Stage, placement: FittedPlacement, options: CanvasExportOptions): CanvasImage {
  const scale = stage.scale();
  const position = stage.position();
  let rendered: ReturnType<typeof renderLayers>;
  try {
    stage.scale({ x: placement.scale, y: placement.scale });
    stage.position({ x: placement.stageX, y: placement.stageY });
    rendered = renderLayers(stage, placement.width, placement.height, options.withPixels ?? false);
  } finally {
    stage.scale(scale);
    stage.position(position);
    stage.batchDraw();
  }
  const { png, pixels } = rendered;
  if (!holdsPng(png)) throw new Error(`the board could not be rendered at ${placement.width} x ${placement.height} pixels`);
  const { width, height } = placement;
  const dataUrl = options.format === "svg" ? svgWrapping(png, width, height) : png;
  const reduced = placement.reducedToPercent === undefined ? {} : { reducedToPercent: placement.reducedToPercent };
  return { dataUrl, width, height, ...(pixels ? { pixels } : {}), ...reduced };
}

/** Resolves on the next animation frame, once the layers have drawn what was committed before it. */
export function animationFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}
