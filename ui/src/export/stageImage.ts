// The board's stage rendered off-screen into an export image.
import Konva from "konva";
import { SceneCanvas } from "konva/lib/Canvas";
import { exportBox, placementArea } from "./canvasBounds";
import { fittedPlacement, type FittedPlacement } from "./canvasLimits";
import type { CanvasExportOptions } from "./exportOptions";
import { imageBands } from "./imageBands";
import type { BoardArea } from "./boardArea";
import { sceneSteps } from "./sceneGrowth";

/** What the board's layers draw while an export renders, in place of their on-screen settings. */
export interface ExportOverrides {
  showGrid: boolean;
  showIcons: boolean;
  showLabels: boolean;
  showPrivilege: boolean;
  showCritical: boolean;
  /** the image's pixels per board unit: the cards' detail follows it as the screen's follows its zoom */
  scale: number;
  /** the board area the image covers (board units): the background must reach over all of it */
  area: BoardArea;
  /** the part of the board whose cards and arrows are put into the scene: the band being drawn */
  drawn: BoardArea;
}

export const DEFAULT_PADDING = 40;
export const DEFAULT_SCALE = 2;

/**
 * The placement of an export of `cards` (reduced when the image would be too large for the web
 * view) and the overrides the layers draw it with.
 */
export function prepareExport(cards: readonly { posX: number; posY: number }[], options: CanvasExportOptions) {
  const placement = fittedPlacement(exportBox(cards), options.padding ?? DEFAULT_PADDING, options.scale ?? DEFAULT_SCALE);
  const overrides: Omit<ExportOverrides, "drawn"> = {
    showGrid: options.includeGrid,
    showIcons: options.includeIcons,
    showLabels: options.includeLabels,
    showPrivilege: options.includePrivilege,
    showCritical: options.includeCriticalScores,
    scale: placement.scale,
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

/** Where the drawn bands go. */
export interface BandReceiver {
  /** Takes each drawn band, in order; the next band is drawn once the promise settles. */
  receive(band: DrawnBand): Promise<void>;
  /** Called between slices of the drawing: the window may be given back. */
  pause(): Promise<void>;
}

/** Board units beyond a band's rows that a child may reach and still be drawn (antialiasing, rounding). */
const BAND_MARGIN = 2;

/**
 * Runs `draw` with the stage at `scale` and `position`, then puts the stage back as it was. The
 * stage's layers must be held from drawing on the screen meanwhile (see `holdScreenDrawing`), since
 * `draw` may give the window back.
 */
async function withStageAt(stage: Konva.Stage, scale: number, position: { x: number; y: number }, draw: () => Promise<void>) {
  const autoDraw = Konva.autoDrawEnabled;
  const [ownScale, ownPosition] = [stage.scale(), stage.position()];
  Konva.autoDrawEnabled = false;
  try {
    stage.setAttrs({ scaleX: scale, scaleY: scale, x: position.x, y: position.y });
    await draw();
  } finally {
    stage.setAttrs({ scaleX: ownScale?.x ?? 1, scaleY: ownScale?.y ?? 1, x: ownPosition.x, y: ownPosition.y });
    Konva.autoDrawEnabled = autoDraw;
  }
}

/**
 * Keeps the stage's layers from drawing on the screen until the returned function is called, which
 * draws them once: while an export puts each band's cards into the scene, the window goes on showing
 * the board as it was.
 */
export function holdScreenDrawing(stage: Konva.Stage): () => void {
  const layers = stage.getLayers();
  const held = () => undefined;
  for (const layer of layers) Object.assign(layer, { batchDraw: held, draw: held });
  return () => {
    for (const layer of layers) {
      delete (layer as { batchDraw?: unknown }).batchDraw;
      delete (layer as { draw?: unknown }).draw;
    }
    stage.batchDraw();
  };
}

/** Pixels drawn at a time (32 MiB of canvas): each card and arrow is drawn once for each stretch it reaches into. */
const DRAWN_BAND_PIXELS = 1 << 23;
/**
 * Milliseconds of drawing between two asks whether the window is due (the pause returns at once
 * until it is): the less a slice can overrun, the longer it can be.
 */
const DRAW_ASK_MS = 5;

/** The drawable children of the stage's visible layers, bottom to top. */
const layerChildren = (stage: Konva.Stage) =>
  stage.getLayers().flatMap((layer) => (layer.isVisible() ? layer.getChildren().map((child) => ({ layer, child })) : []));

/**
 * Draws the stage's visible layers, bottom to top, at the export's scale and position into the
 * image, on one canvas of a few rows of the image at a time (pixel ratio 1), and hands the pixels to
 * `bands` in bands of at most `BAND_PIXELS`. Before each stretch of rows, `showScene` is told, a
 * step at a time, the part of the board to put into the scene: the stretch and `sceneMargin` board
 * units around it (see `sceneSteps`). While that is drawn the stage
 * stands at the export's scale and the stretch's offset, and only the layers' children that reach
 * into it are drawn, in slices between which the window may be given back. No layer of the board
 * blends with a composite operation, so drawing them one over another on one canvas gives the
 * pixels of the stage's own rendering.
 */
export async function renderStageBands(
  stage: Konva.Stage,
  placement: FittedPlacement,
  bands: BandReceiver,
  showScene: (area: BoardArea) => void,
  sceneMargin: number,
): Promise<void> {
  const { width, height, scale } = placement;
  const stretches = imageBands(width, height, DRAWN_BAND_PIXELS);
  if (stretches.length === 0) throw new Error(`the board could not be rendered at ${width} x ${height} pixels`);
  const canvas = new SceneCanvas({ width, height: stretches[0].rows, pixelRatio: 1 });
  let shownBottom: number | null = null;
  try {
    // The last, shorter stretch draws on the canvas as it is: a canvas resized takes new memory
    // at its next use, which holds the window for a while.
    const context = canvas.getContext()._context;
    for (const stretch of stretches) {
      const top = (stretch.top - placement.stageY) / scale;
      const bottom = top + stretch.rows / scale;
      const columns = { left: -placement.stageX / scale, width: width / scale };
      for (const area of sceneSteps({ ...columns, top, bottom }, sceneMargin, shownBottom)) {
        showScene(area);
        shownBottom = area.top + area.height;
        await bands.pause();
      }
      const readBands = imageBands(width, stretch.rows);
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(0, 0, width, stretch.rows);
      const [drawnTop, drawnBottom] = [top - BAND_MARGIN, bottom + BAND_MARGIN];
      const children = layerChildren(stage);
      await withStageAt(stage, scale, { x: placement.stageX, y: placement.stageY - stretch.top }, async () => {
        for (let next = 0; next < children.length; ) {
          const sliceStart = performance.now();
          for (; next < children.length && performance.now() - sliceStart < DRAW_ASK_MS; next += 1) {
            const { layer, child } = children[next];
            if (!child.isVisible()) continue;
            const box = child.getClientRect({ relativeTo: layer });
            if (box.y + box.height >= drawnTop && box.y <= drawnBottom) child.drawScene(canvas);
          }
          await bands.pause();
        }
      });
      for (const band of readBands) {
        const pixels = context.getImageData(0, band.top, width, band.rows);
        if (pixels.width !== width || pixels.height !== band.rows) {
          throw new Error(`the board could not be rendered at ${width} x ${height} pixels`);
        }
        await bands.receive({ top: stretch.top + band.top, pixels, width, height });
      }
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
