import Konva from "konva";

/**
 * Painting the board's layers at once while the view moves, with their hit canvases left for later.
 *
 * A layer normally draws on the animation frame after a change (its batched draw), scene and hit
 * canvas together. While a pan or zoom goes on, the board paints the scenes of its layers at once
 * instead, in the frame that needs them, and the batched draw that the same change asked for is then
 * skipped, unless something asked for another drawing meanwhile. The hit canvases, which only the
 * pointer reads, are drawn once the view rests or before a press.
 */
const requests = new WeakMap<Konva.Layer, number>();
const paintedThrough = new WeakMap<Konva.Layer, number>();
const drawnThrough = new WeakMap<Konva.Layer, number>();
const staleHits = new Set<Konva.Layer>();
let installed = false;

function install() {
  if (installed) return;
  installed = true;
  const prototype = Konva.Layer.prototype;
  const batchDraw = prototype.batchDraw;
  prototype.batchDraw = function (this: Konva.Layer) {
    requests.set(this, (requests.get(this) ?? 0) + 1);
    return batchDraw.call(this);
  };
  const draw = prototype.draw;
  prototype.draw = function (this: Konva.Layer) {
    const through = paintedThrough.get(this);
    paintedThrough.delete(this);
    // nothing asked for a drawing since the scene was painted: only its hit canvas waits
    if (through !== undefined && through === (requests.get(this) ?? 0)) return this;
    staleHits.delete(this);
    drawnThrough.set(this, requests.get(this) ?? 0);
    return draw.call(this);
  };
}

/** Draws the scene of every layer of the stage now; their hit canvases wait for `drawStaleHits`. */
export function paintScenesNow(stage: Konva.Stage) {
  install();
  for (const layer of stage.getLayers()) {
    layer.drawScene();
    paintedThrough.set(layer, requests.get(layer) ?? 0);
    drawnThrough.set(layer, requests.get(layer) ?? 0);
    if (layer.isListening()) staleHits.add(layer);
  }
}

/** Brings the hit canvases of layers painted by `paintScenesNow` up to date. */
export function drawStaleHits(stage: Konva.Stage) {
  for (const layer of stage.getLayers()) {
    if (!staleHits.delete(layer)) continue;
    layer.drawHit();
  }
}

/** Draws now every layer that waits for its batched drawing, so that the pointer meets what was asked for. */
export function drawPendingNow(stage: Konva.Stage) {
  install();
  for (const layer of stage.getLayers()) {
    if ((drawnThrough.get(layer) ?? -1) < (requests.get(layer) ?? 0)) layer.draw();
  }
}
