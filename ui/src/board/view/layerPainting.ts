import Konva from "konva";

/**
 * Painting the board's layers at once while the view moves, with their hit canvases left for later.
 *
 * A layer normally draws on the animation frame after a change (its batched drawing), scene and hit
 * canvas together. While a pan or zoom goes on, the board paints the scenes of its layers at once
 * instead, in the frame that needs them; a batched drawing that finds nothing asked for since is then
 * passed over. The hit canvases, which only the pointer reads, are drawn once the view rests or before
 * a press. A layer drawn directly (`draw`) always draws in full.
 */
const requests = new WeakMap<Konva.Layer, number>();
const drawnThrough = new WeakMap<Konva.Layer, number>();
const scheduled = new WeakSet<Konva.Layer>();
const staleHits = new Set<Konva.Layer>();
let installed = false;

const asked = (layer: Konva.Layer) => requests.get(layer) ?? 0;
const upToDate = (layer: Konva.Layer) => (drawnThrough.get(layer) ?? -1) >= asked(layer);

function install() {
  if (installed) return;
  installed = true;
  const prototype = Konva.Layer.prototype;
  const draw = prototype.draw;
  prototype.draw = function (this: Konva.Layer) {
    drawnThrough.set(this, asked(this));
    staleHits.delete(this);
    return draw.call(this);
  };
  prototype.batchDraw = function (this: Konva.Layer) {
    requests.set(this, asked(this) + 1);
    if (!scheduled.has(this)) {
      scheduled.add(this);
      Konva.Util.requestAnimFrame(() => {
        scheduled.delete(this);
        if (!upToDate(this)) this.draw();
      }, this.getStage()?._getOwnerWindow());
    }
    return this;
  };
}

install();

/** Draws the scene of every layer of the stage now; their hit canvases wait for `drawStaleHits`. */
export function paintScenesNow(stage: Konva.Stage) {
  for (const layer of stage.getLayers()) {
    layer.drawScene();
    drawnThrough.set(layer, asked(layer));
    if (layer.isListening()) staleHits.add(layer);
  }
}

/** Brings the hit canvases of layers painted by `paintScenesNow` up to date. */
export function drawStaleHits(stage: Konva.Stage) {
  for (const layer of stage.getLayers()) {
    if (staleHits.delete(layer)) layer.drawHit();
  }
}

/** Draws now every layer that waits for its batched drawing, so that the pointer meets what was asked for. */
export function drawPendingNow(stage: Konva.Stage) {
  for (const layer of stage.getLayers()) {
    if (!upToDate(layer)) layer.draw();
  }
}
