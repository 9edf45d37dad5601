import { BACKGROUND_OVERSCAN, GRID_OVERSCAN, GRID_STEP } from "../view/constants";
import type { VisibleArea } from "../view/viewMath";

export interface GridLines {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
  /** x of each vertical line */
  vertical: number[];
  /** y of each horizontal line */
  horizontal: number[];
}

/** Grid lines covering the visible area plus the overscan on every side. */
export function gridLines(area: VisibleArea, step: number = GRID_STEP): GridLines {
  const x0 = Math.floor((area.left - GRID_OVERSCAN) / step) * step;
  const x1 = area.left + area.width + GRID_OVERSCAN;
  const y0 = Math.floor((area.top - GRID_OVERSCAN) / step) * step;
  const y1 = area.top + area.height + GRID_OVERSCAN;
  const vertical: number[] = [];
  for (let x = x0; x <= x1; x += step) vertical.push(x);
  const horizontal: number[] = [];
  for (let y = y0; y <= y1; y += step) horizontal.push(y);
  return { x0, x1, y0, y1, vertical, horizontal };
}

export function backgroundRect(area: VisibleArea) {
  return {
    x: area.left - BACKGROUND_OVERSCAN,
    y: area.top - BACKGROUND_OVERSCAN,
    width: area.width + 2 * BACKGROUND_OVERSCAN,
    height: area.height + 2 * BACKGROUND_OVERSCAN,
  };
}
