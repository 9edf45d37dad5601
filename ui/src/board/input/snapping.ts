import { GRID_STEP } from "../view/constants";
import type { Point } from "../view/viewMath";

/** Nearest multiple of `step`; exactly halfway goes to the greater multiple. Never -0. */
export function snapCoordinate(value: number, step: number = GRID_STEP): number {
  const size = step > 0 ? step : GRID_STEP;
  const snapped = Math.floor(value / size + 0.5) * size;
  return snapped === 0 ? 0 : snapped;
}

export function snapPoint(point: Point, step: number = GRID_STEP): Point {
  return { x: snapCoordinate(point.x, step), y: snapCoordinate(point.y, step) };
}

/** Snapping applies only while it is requested and the grid is shown. */
export function dragPosition(
  point: Point,
  snapToGrid: boolean,
  gridVisible: boolean,
  step: number = GRID_STEP,
): Point {
  return snapToGrid && gridVisible ? snapPoint(point, step) : point;
}
