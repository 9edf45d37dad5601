import { CARD_HEIGHT, CARD_WIDTH } from "../../shared/cardSize";
import { DEFAULT_ZOOM, FIT_MARGIN, MAX_ZOOM, MIN_ZOOM, WHEEL_ZOOM_FACTOR } from "./constants";

import type { Viewport } from "../../types";

export interface Point {
  x: number;
  y: number;
}

/** The drawn view: pan is where board point (0, 0) sits on the screen. */
export type BoardView = Viewport;

export interface PositionedCard {
  posX: number;
  posY: number;
}

export function clampZoom(zoom: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

export function screenToBoard(view: BoardView, screen: Point): Point {
  return { x: (screen.x - view.pan.x) / view.zoom, y: (screen.y - view.pan.y) / view.zoom };
}

export function boardToScreen(view: BoardView, board: Point): Point {
  return { x: view.pan.x + board.x * view.zoom, y: view.pan.y + board.y * view.zoom };
}

/** Zooms by `factor` keeping the board point under `anchor` (a screen point) in place. */
export function zoomAround(view: BoardView, factor: number, anchor: Point): BoardView {
  const zoom = clampZoom(view.zoom * factor);
  if (zoom === view.zoom) return view;
  const under = screenToBoard(view, anchor);
  return {
    zoom,
    pan: { x: anchor.x - under.x * zoom, y: anchor.y - under.y * zoom },
    gridVisible: view.gridVisible,
  };
}

/**
 * One wheel event is one step, whatever the size of its delta. An event without vertical movement (a
 * sideways scroll: Shift+wheel, tilt buttons, a touchpad's sideways swipe) zooms not at all: null.
 */
export function wheelZoomFactor(deltaY: number): number | null {
  if (deltaY === 0) return null;
  return deltaY > 0 ? 1 / WHEEL_ZOOM_FACTOR : WHEEL_ZOOM_FACTOR;
}

/** The view that shows every card with the fit margin, or the default view for an empty board. */
export function fitView(
  cards: readonly PositionedCard[],
  width: number,
  height: number,
  gridVisible: boolean,
): BoardView | null {
  if (width === 0 || height === 0) return null;
  if (cards.length === 0) return { zoom: DEFAULT_ZOOM, pan: { x: 0, y: 0 }, gridVisible };
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const card of cards) {
    minX = Math.min(minX, card.posX);
    minY = Math.min(minY, card.posY);
    maxX = Math.max(maxX, card.posX + CARD_WIDTH);
    maxY = Math.max(maxY, card.posY + CARD_HEIGHT);
  }
  const boxWidth = Math.max(maxX - minX, CARD_WIDTH);
  const boxHeight = Math.max(maxY - minY, CARD_HEIGHT);
  const zoom = clampZoom(
    Math.min((width - 2 * FIT_MARGIN) / boxWidth, (height - 2 * FIT_MARGIN) / boxHeight),
  );
  const cx = (minX + maxX) / 2;
  const cy = (minY + maxY) / 2;
  return { zoom, pan: { x: width / 2 - cx * zoom, y: height / 2 - cy * zoom }, gridVisible };
}

/** The view at the same zoom with the card's centre in the middle of the board. */
export function centreOnCard(
  view: BoardView,
  card: PositionedCard,
  width: number,
  height: number,
): BoardView | null {
  if (width === 0 || height === 0) return null;
  const z = view.zoom;
  return {
    zoom: z,
    pan: {
      x: width / 2 - (card.posX + CARD_WIDTH / 2) * z,
      y: height / 2 - (card.posY + CARD_HEIGHT / 2) * z,
    },
    gridVisible: view.gridVisible,
  };
}

export function easeOutCubic(t: number): number {
  return 1 - (1 - t) ** 3;
}

/** The view of an animation from `from` to `to` after `elapsedMs` of `durationMs`. */
export function animatedView(
  from: BoardView,
  to: BoardView,
  elapsedMs: number,
  durationMs: number,
): { view: BoardView; done: boolean } {
  const t = Math.min(elapsedMs / durationMs, 1);
  const e = easeOutCubic(t);
  const mix = (a: number, b: number) => a + (b - a) * e;
  return {
    view: {
      zoom: mix(from.zoom, to.zoom),
      pan: { x: mix(from.pan.x, to.pan.x), y: mix(from.pan.y, to.pan.y) },
      gridVisible: to.gridVisible,
    },
    done: t >= 1,
  };
}

export interface VisibleArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The part of the board inside a container of the given pixel size. */
export function visibleArea(view: BoardView, width: number, height: number): VisibleArea {
  return {
    left: -view.pan.x / view.zoom,
    top: -view.pan.y / view.zoom,
    width: width / view.zoom,
    height: height / view.zoom,
  };
}

/** A native drop point is in physical window pixels; the page works in CSS pixels. */
export function windowPointToPagePoint(point: Point, devicePixelRatio: number): Point {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  return { x: point.x / ratio, y: point.y / ratio };
}

export function sameView(a: BoardView, b: BoardView): boolean {
  return (
    a.zoom === b.zoom && a.pan.x === b.pan.x && a.pan.y === b.pan.y && a.gridVisible === b.gridVisible
  );
}
