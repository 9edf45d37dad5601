// A card's shadow drawn from an image blurred once per card look and scale. The canvas blurs a
// shadow anew for every shape drawn with one, which made it the largest part of drawing a card; the
// image holds the same blur, made by the same canvas, and is then only copied.
import Konva from "konva";

/** What a card's shadow depends on, in board units. */
export interface ShadowLook {
  width: number;
  height: number;
  cornerRadius: number;
  blur: number;
  colour: string;
  offsetY: number;
}

/** Steps of scale per doubling at which shadow images are made: the screen's zoom glides between them. */
const SCALE_STEPS_PER_DOUBLING = 8;
/** Shadow images kept: a few looks at the few scales the screen and an export draw at. */
const KEPT_IMAGES = 24;

/**
 * The scale a shadow image is made at for a drawing at `deviceScale` (device pixels per board
 * unit): the nearest of a fixed set of steps, which holds the export's scales 1 and 2 exactly.
 */
export function shadowImageScale(deviceScale: number): number {
  const steps = Math.round(Math.log2(deviceScale) * SCALE_STEPS_PER_DOUBLING);
  return 2 ** (steps / SCALE_STEPS_PER_DOUBLING);
}

/**
 * Board units the shadow reaches beyond the card on every side. The canvas blurs with a Gaussian of
 * half the blur as its deviation, which fades out within one and a half blurs; the rest is the
 * offset and rounding.
 */
export function shadowMargin(look: ShadowLook): number {
  return Math.ceil(2 * look.blur + Math.abs(look.offsetY)) + 2;
}

/** The box the shadow covers, relative to the card's corner. */
export function shadowBox(look: ShadowLook) {
  const margin = shadowMargin(look);
  return { x: -margin, y: -margin, width: look.width + 2 * margin, height: look.height + 2 * margin };
}

const images = new Map<string, HTMLCanvasElement>();

/** The shadow alone, at `scale`: the card's silhouette drawn off the canvas with its shadow thrown onto it. */
function makeShadowImage(look: ShadowLook, scale: number): HTMLCanvasElement {
  const margin = shadowMargin(look);
  // Made like the board's canvases (on the CPU), so that copying it onto them reads nothing back.
  const canvas = Konva.Util.createCanvasElement();
  canvas.width = Math.ceil((look.width + 2 * margin) * scale);
  canvas.height = Math.ceil((look.height + 2 * margin) * scale);
  const context = canvas.getContext("2d")!;
  const away = canvas.width + Math.ceil(look.width * scale);
  context.shadowColor = look.colour;
  context.shadowBlur = look.blur * scale;
  context.shadowOffsetX = away;
  context.shadowOffsetY = look.offsetY * scale;
  context.setTransform(scale, 0, 0, scale, margin * scale - away, margin * scale);
  context.beginPath();
  Konva.Util.drawRoundedRectPath(context as unknown as Konva.Context, look.width, look.height, look.cornerRadius);
  context.closePath();
  context.fillStyle = "#000000";
  context.fill();
  return canvas;
}

function shadowImage(look: ShadowLook, scale: number): HTMLCanvasElement {
  const key = `${look.width}|${look.height}|${look.cornerRadius}|${look.blur}|${look.colour}|${look.offsetY}|${scale}`;
  let image = images.get(key);
  if (image) return image;
  image = makeShadowImage(look, scale);
  if (images.size >= KEPT_IMAGES) {
    const [oldest] = images.keys();
    const dropped = images.get(oldest)!;
    images.delete(oldest);
    // A canvas let go keeps its pixels until collected; emptied, it gives them back at once.
    dropped.width = dropped.height = 0;
  }
  images.set(key, image);
  return image;
}

/**
 * Draws the shadow of a card whose corner is at the context's origin, at the scale the context's
 * transform gives, as the canvas would throw it under the card's body.
 */
export function drawCardShadow(context: CanvasRenderingContext2D, look: ShadowLook) {
  const { a, b } = context.getTransform();
  const scale = shadowImageScale(Math.hypot(a, b));
  const image = shadowImage(look, scale);
  const margin = shadowMargin(look);
  context.drawImage(image, -margin, -margin, image.width / scale, image.height / scale);
}
