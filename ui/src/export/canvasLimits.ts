// The largest image the web view can render, and the export placement reduced to fit within it.
import { exportPlacement, type BoardBox, type ExportPlacement } from "./canvasBounds";

export interface CanvasLimits {
  /** the longest side of a canvas, in pixels */
  side: number;
  /** the most pixels of a canvas */
  area: number;
}

// Measured in the program's own web view by creating canvases of growing size, drawing into the
// far corner and reading that pixel and a PNG back, the largest size at which all of that worked:
// a side of up to 1,000,000 pixels (beyond it the PNG encoder refuses the image) and up to
// 16384 x 16384 pixels in all, whatever the shape (beyond it no canvas is made).
export const MAX_CANVAS_SIDE = 1_000_000;
export const MAX_CANVAS_AREA = 268_435_456;
export const WEB_VIEW_CANVAS_LIMITS: CanvasLimits = { side: MAX_CANVAS_SIDE, area: MAX_CANVAS_AREA };

/** An export placement, with the share of the asked-for scale it was drawn at when it had to be reduced. */
export interface FittedPlacement extends ExportPlacement {
  /** the image's scale in percent of the scale asked for; absent when the image has its full size */
  reducedToPercent?: number;
}

const fits = (width: number, height: number, limits: CanvasLimits) =>
  width <= limits.side && height <= limits.side && width * height <= limits.area;

/** The largest scale at which the box's image, with `padding` pixels on each side, fits `limits`. */
function largestFittingScale(box: BoardBox, padding: number, limits: CanvasLimits): number {
  const boxWidth = box.right - box.left;
  const boxHeight = box.bottom - box.top;
  const margin = 2 * padding;
  const bySide = (limits.side - margin) / Math.max(boxWidth, boxHeight);
  // (boxWidth * s + margin) * (boxHeight * s + margin) = area, solved for s
  const a = boxWidth * boxHeight;
  const b = margin * (boxWidth + boxHeight);
  const c = margin * margin - limits.area;
  const byArea = (-b + Math.sqrt(b * b - 4 * a * c)) / (2 * a);
  return Math.min(bySide, byArea);
}

/**
 * A whole percentage at or below `percent`; below one percent, the largest value at or below it
 * with one significant digit, so that the percentage told to the user is the one drawn.
 */
function roundedDownPercent(percent: number): number {
  const step = percent >= 1 ? 1 : 10 ** Math.floor(Math.log10(percent));
  return Number((Math.floor(percent / step) * step).toPrecision(6));
}

/**
 * The placement of the box's image at `scale`; when that image would be beyond the web view's
 * limits, at the largest scale that fits, rounded down to a percentage of `scale`.
 */
export function fittedPlacement(box: BoardBox, padding: number, scale: number, limits: CanvasLimits = WEB_VIEW_CANVAS_LIMITS): FittedPlacement {
  const full = exportPlacement(box, padding, scale);
  if (fits(full.width, full.height, limits)) return full;
  const largest = largestFittingScale(box, padding, limits);
  if (!(largest > 0)) throw new Error(`the board cannot be drawn within ${limits.side} x ${limits.side} pixels`);
  const percent = roundedDownPercent(Math.min(100, (largest / scale) * 100));
  const reduced = exportPlacement(box, padding, (scale * percent) / 100);
  // Whole pixels: the canvas drops any fraction, and the sizes stated must be those of the image.
  return { ...reduced, width: Math.floor(reduced.width), height: Math.floor(reduced.height), reducedToPercent: percent };
}

/** What the user is told after a reduced image was written. */
export function reducedImageMessage(percent: number): string {
  return `The board was exported at ${percent}% of its size: it is too large for one image.`;
}
