// A board image placed in a PDF without its bytes passing through the PDF writer: the writer is
// taught an image format whose samples it takes as they are (already compressed, with PNG row
// filters), and is given a short placeholder for them; the document's text is then cut at the
// placeholders and the compressed samples, kept by the host, go in their place (see splicedPdf).
import type { jsPDF as JsPdf } from "jspdf";
import type { StagedImage, StagedStream } from "./stagedImage";

/** An image whose samples the writer holds as placeholders. */
export interface PlaceholderImage {
  width: number;
  height: number;
  /** the placeholder of the colour samples */
  colour: string;
  /** the placeholder of the alpha samples; null when every pixel is opaque */
  alpha: string | null;
}

/** The streams the placeholders of a document stand for. */
export type PlaceholderStreams = Map<string, StagedStream>;

let nextPlaceholder = 0;

function placeholderFor(stream: StagedStream, streams: PlaceholderStreams): string {
  // Not found in a PDF's own text: a token of random digits between characters that the writer
  // never puts out together.
  const token = `\u0001quillory-stream-${(nextPlaceholder += 1)}-${Math.random().toString().slice(2)}\u0002`;
  streams.set(token, stream);
  return token;
}

/** The image of `staged` (a PDF's samples) with placeholders, recorded in `streams`. */
export function placeholderImage(staged: StagedImage, streams: PlaceholderStreams): PlaceholderImage {
  if (staged.encoding !== "pdf") throw new Error("a PDF image needs the samples of a PDF");
  return {
    width: staged.width,
    height: staged.height,
    colour: placeholderFor(staged.colour, streams),
    alpha: staged.alpha ? placeholderFor(staged.alpha, streams) : null,
  };
}

/** The image format name under which the writer takes placeholder images. */
const PLACEHOLDER_FORMAT = "PLACEHOLDERSAMPLES";
/** PNG row filters chosen per row, as the samples were filtered. */
const PNG_PREDICTOR = 15;
const placed = new Map<string, PlaceholderImage>();
let nextAlias = 0;

type WriterConstructor = { API: Record<string, unknown> };

/** Teaches the writer the placeholder format, through its image plugin hook. */
export function registerPlaceholderImages(writer: WriterConstructor) {
  if (typeof writer.API[`process${PLACEHOLDER_FORMAT}`] === "function") return;
  writer.API[`process${PLACEHOLDER_FORMAT}`] = (_data: Uint8Array, index: number, alias: string) => {
    const image = placed.get(alias);
    if (!image) throw new Error(`no placeholder image ${alias}`);
    placed.delete(alias);
    return {
      alias,
      index,
      data: image.colour,
      filter: "FlateDecode",
      decodeParameters: `/Predictor ${PNG_PREDICTOR} /Colors 3 /BitsPerComponent 8 /Columns ${image.width}`,
      colorSpace: "DeviceRGB",
      bitsPerComponent: 8,
      width: image.width,
      height: image.height,
      // The writer gives the mask the same filter, with these row filters over one sample a pixel.
      ...(image.alpha ? { sMask: image.alpha, sMaskBitsPerComponent: 8, predictor: PNG_PREDICTOR } : {}),
    };
  };
}

/** Places a placeholder image on the current page at (x, y), `width` x `height` points. */
export function addPlaceholderImage(doc: JsPdf, image: PlaceholderImage, x: number, y: number, width: number, height: number) {
  const alias = `placeholder-${(nextAlias += 1)}`;
  placed.set(alias, image);
  try {
    doc.addImage(new Uint8Array(1), PLACEHOLDER_FORMAT, x, y, width, height, alias);
  } finally {
    placed.delete(alias);
  }
}
