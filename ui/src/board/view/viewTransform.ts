import type { BoardView, Point } from "./viewMath";

/** A screen mapping p → p × scale + (x, y), in pixels of the board's container. */
export interface ScreenTransform {
  scale: number;
  x: number;
  y: number;
}

/**
 * The mapping that carries a picture of the board painted at `painted` to where `live` shows it:
 * every board point lands where the live view draws it.
 */
export function transformBetween(painted: BoardView, live: BoardView): ScreenTransform {
  const scale = live.zoom / painted.zoom;
  return { scale, x: live.pan.x - scale * painted.pan.x, y: live.pan.y - scale * painted.pan.y };
}

export function applyTransform(transform: ScreenTransform, p: Point): Point {
  return { x: p.x * transform.scale + transform.x, y: p.y * transform.scale + transform.y };
}

/** The CSS form (with the origin at the top-left corner); empty for no change at all. */
export function cssTransform(transform: ScreenTransform): string {
  if (transform.scale === 1 && transform.x === 0 && transform.y === 0) return "";
  return `translate(${transform.x}px, ${transform.y}px) scale(${transform.scale})`;
}
