import { clampZoom, screenToBoard, windowPointToPagePoint } from "../board/view/viewMath";
import { DEFAULT_VIEWPORT, type Project, type Viewport } from "../types";

export const ZOOM_STEP = 1.1;

/** The live view stored in a project record; fields the record lacks take the defaults. */
export function viewportFromProject(project: Partial<Project> | null | undefined): Viewport {
  if (!project) return DEFAULT_VIEWPORT;
  const num = (value: unknown, fallback: number) => (typeof value === "number" ? value : fallback);
  return {
    zoom: num(project.zoom, DEFAULT_VIEWPORT.zoom),
    pan: { x: num(project.pan?.x, 0), y: num(project.pan?.y, 0) },
    gridVisible: typeof project.gridVisible === "boolean" ? project.gridVisible : true,
  };
}

export function sameStoredView(a: Viewport, b: Viewport): boolean {
  return a.zoom === b.zoom && a.pan.x === b.pan.x && a.pan.y === b.pan.y && a.gridVisible === b.gridVisible;
}

export const zoomedIn = (viewport: Viewport): Viewport => ({ ...viewport, zoom: clampZoom(viewport.zoom * ZOOM_STEP) });
export const zoomedOut = (viewport: Viewport): Viewport => ({ ...viewport, zoom: clampZoom(viewport.zoom / ZOOM_STEP) });

/**
 * A point of the native drop event (physical pixels of the web view) as a board point: divided by
 * the device pixel ratio, made relative to the board's frame, then undone of pan and zoom.
 */
export function windowPointToBoard(
  point: { x: number; y: number },
  devicePixelRatio: number,
  frame: { left: number; top: number },
  viewport: Viewport,
): { x: number; y: number } {
  const page = windowPointToPagePoint(point, devicePixelRatio);
  return screenToBoard(viewport, { x: page.x - frame.left, y: page.y - frame.top });
}
