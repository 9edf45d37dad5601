// A board image made ready for the PDF writer in the web view's own code: its pixels (read back from
// the rendering, or else decoded from the PNG by the page's image decoder) are split into colour and
// alpha samples and compressed with the page's deflate stream. The writer's own PNG path decodes and
// compresses in script, which takes minutes for the image of a large board.
import type { jsPDF as JsPdf } from "jspdf";
import { binaryString } from "./binaryString";
import { splitRgbaInPieces } from "./pdfImagePixels";

export interface PreparedImage {
  width: number;
  height: number;
  /** zlib-compressed RGB samples */
  colour: Uint8Array;
  /** zlib-compressed alpha samples, when the image is not opaque */
  alpha: Uint8Array | null;
}

/**
 * Called between the pieces of an image's preparation with how far it is: its first half is the
 * splitting of the pixels, its second half their compression.
 */
export type PreparationProgress = (done: number, total: number) => Promise<void>;

/**
 * The samples go to the deflate stream in pieces of 4 MiB, each compressed in about a tenth of a
 * second, and `between` is awaited after each. Much smaller pieces, as a blob's stream gives them,
 * make the web view take fifteen times as long. The stream is not flushed between pieces, so its
 * bytes are those of the samples in one piece.
 */
const PIECE = 1 << 22;

async function deflated(bytes: Uint8Array, between: (bytesDone: number) => Promise<void>): Promise<Uint8Array> {
  const stream = new CompressionStream("deflate");
  const writer = stream.writable.getWriter();
  const compressed = new Response(stream.readable).arrayBuffer();
  try {
    let at = 0;
    do {
      await writer.write(bytes.subarray(at, at + PIECE) as Uint8Array<ArrayBuffer>);
      at += PIECE;
      await between(Math.min(at, bytes.length));
    } while (at < bytes.length);
    await writer.close();
  } catch (failure) {
    compressed.catch(() => {});
    throw failure;
  }
  return new Uint8Array(await compressed);
}

const noProgress: PreparationProgress = async () => {};

/** Compresses the samples of `pixels` (RGBA, as a canvas reads them back). */
export async function preparePdfPixels(pixels: ImageData, between: PreparationProgress = noProgress): Promise<PreparedImage> {
  const count = pixels.width * pixels.height;
  const { rgb, alpha } = await splitRgbaInPieces(pixels.data, (done) => between(done, 2 * count));
  const samples = rgb.length + (alpha?.length ?? 0);
  const compressed = (before: number) => (bytesDone: number) =>
    between(count + Math.floor((count * (before + bytesDone)) / Math.max(1, samples)), 2 * count);
  return {
    width: pixels.width,
    height: pixels.height,
    colour: await deflated(rgb, compressed(0)),
    alpha: alpha && (await deflated(alpha, compressed(rgb.length))),
  };
}

/** Decodes the PNG at `pngDataUrl` and compresses its samples. */
export async function preparePdfImage(pngDataUrl: string, between: PreparationProgress = noProgress): Promise<PreparedImage> {
  const image = new Image();
  image.src = pngDataUrl;
  await image.decode();
  const { naturalWidth: width, naturalHeight: height } = image;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  let pixels: ImageData;
  try {
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) throw new Error(`no canvas of ${width} x ${height} pixels for the PDF image`);
    context.drawImage(image, 0, 0);
    pixels = context.getImageData(0, 0, width, height);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
  return preparePdfPixels(pixels, between);
}

/** The image format name under which the writer takes prepared images. */
const PREPARED_FORMAT = "PREPAREDPIXELS";
const prepared = new Map<string, PreparedImage>();
let nextAlias = 0;

type WriterConstructor = { API: Record<string, unknown> };

/** Teaches the writer the prepared format, through its image plugin hook. */
export function registerPreparedImages(writer: WriterConstructor) {
  if (typeof writer.API[`process${PREPARED_FORMAT}`] === "function") return;
  writer.API[`process${PREPARED_FORMAT}`] = (_data: Uint8Array, index: number, alias: string) => {
    const image = prepared.get(alias);
    if (!image) throw new Error(`no prepared image ${alias}`);
    prepared.delete(alias);
    return {
      alias,
      index,
      data: binaryString(image.colour),
      filter: "FlateDecode",
      colorSpace: "DeviceRGB",
      bitsPerComponent: 8,
      width: image.width,
      height: image.height,
      ...(image.alpha ? { sMask: binaryString(image.alpha), sMaskBitsPerComponent: 8, predictor: 1 } : {}),
    };
  };
}

/** Places a prepared image on the current page at (x, y), `width` x `height` points. */
export function addPreparedImage(doc: JsPdf, image: PreparedImage, x: number, y: number, width: number, height: number) {
  const alias = `prepared-${(nextAlias += 1)}`;
  prepared.set(alias, image);
  try {
    doc.addImage(image.colour, PREPARED_FORMAT, x, y, width, height, alias);
  } finally {
    prepared.delete(alias);
  }
}
