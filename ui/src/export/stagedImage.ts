// The bands of a rendered board, encoded by the workers and written, in order, into export files
// of the host: a whole PNG, or the compressed colour and alpha samples a PDF image is made of. The
// page holds a few bands at a time, never the image.
import { adler32Combine } from "./encoding/checksums";
import type { EncodedBandPieces, EncodedPiece } from "./encoding/encodedPieces";
import type { EncoderPool } from "./encoding/encoderPool";
import { base64Of } from "./encoding/base64";
import { pngEnd, pngStart, ZLIB_HEADER, zlibEnd } from "./encoding/pngChunks";
import type { DrawnBand } from "./stageImage";
import type { StagedFiles } from "./stagedFiles";

/** A zlib stream in an export file, and its length in bytes. */
export interface StagedStream {
  file: number;
  bytes: number;
}

/** The image in the host's export files. */
export type StagedImage =
  | { encoding: "png"; width: number; height: number; png: StagedStream }
  | {
      encoding: "pdf";
      width: number;
      height: number;
      /** RGB samples with PNG row filters (a PDF's /Predictor 15), zlib-compressed */
      colour: StagedStream;
      /** the alpha samples the same way; null when every pixel is opaque */
      alpha: StagedStream | null;
    };

/** One stream being written into an export file: what it holds so far and its checksum. */
class StreamWriter {
  bytes = 0;
  private adler = 1;
  private constructor(
    private readonly files: StagedFiles,
    readonly file: number,
  ) {}

  static async open(files: StagedFiles, start: Uint8Array) {
    const writer = new StreamWriter(files, await files.open());
    await writer.write(base64Of(start));
    return writer;
  }

  async write(base64: string) {
    this.bytes = await this.files.append(this.file, base64);
  }

  async add(piece: EncodedPiece) {
    await this.write(piece.base64);
    this.adler = adler32Combine(this.adler, piece.adler, piece.length);
  }

  checksum() {
    return this.adler;
  }
}

export interface StagedImageWriter {
  /** Takes the next band; resolves once the page may draw another. */
  receive(band: DrawnBand): Promise<void>;
  /** Once every band was received: the image's files, whole. */
  finish(): Promise<StagedImage>;
  /** Drops the files (after a failure, or once they were saved). */
  discard(): Promise<void>;
}

/**
 * A writer of the image of `width` x `height` pixels: each band goes to `pool` at once, and its
 * encoding is written to the files as soon as those of the bands above it are; at most one band per
 * worker and one more wait their turn.
 */
export function stagedImageWriter(
  encoding: "png" | "pdf",
  width: number,
  height: number,
  files: StagedFiles,
  pool: EncoderPool,
): StagedImageWriter {
  const streams: StreamWriter[] = [];
  const opened =
    encoding === "png"
      ? StreamWriter.open(files, pngStart(width, height)).then((png) => void streams.push(png))
      : Promise.all([StreamWriter.open(files, ZLIB_HEADER), StreamWriter.open(files, ZLIB_HEADER)]).then((pair) => void streams.push(...pair));
  let written: Promise<void> = opened;
  const waiting: Promise<void>[] = [];
  let above: Uint8Array | null = null;
  let opaque = true;
  let failed: unknown = null;
  written.catch((failure) => (failed ??= failure));

  const write = async (band: EncodedBandPieces) => {
    if (band.encoding === "png") {
      await streams[0].add(band.png);
      return;
    }
    await streams[0].add(band.colour);
    await streams[1].add(band.alpha);
    opaque &&= band.opaque;
  };

  return {
    async receive({ pixels: image }) {
      if (failed) throw failed;
      const rows = image.height;
      const pixels = new Uint8Array(image.data.buffer, image.data.byteOffset, image.data.byteLength);
      const job = { encoding, pixels, width, rows, above };
      above = pixels.slice((rows - 1) * width * 4, rows * width * 4);
      const encoded = pool.encode(job);
      encoded.catch(() => {});
      written = written.then(async () => write(await encoded));
      const turn = written;
      turn.catch((failure) => (failed ??= failure));
      waiting.push(turn);
      while (waiting.length > pool.size) await waiting.shift()!.catch(() => {});
      if (failed) throw failed;
    },
    async finish() {
      await written;
      if (encoding === "png") {
        const [png] = streams;
        await png.write(base64Of(pngEnd(png.checksum())));
        return { encoding, width, height, png: { file: png.file, bytes: png.bytes } };
      }
      const [colour, alpha] = streams;
      for (const stream of streams) await stream.write(base64Of(zlibEnd(stream.checksum())));
      if (opaque) await files.discard(alpha.file);
      return {
        encoding,
        width,
        height,
        colour: { file: colour.file, bytes: colour.bytes },
        alpha: opaque ? null : { file: alpha.file, bytes: alpha.bytes },
      };
    },
    async discard() {
      await written.catch(() => {});
      await opened.catch(() => {});
      await Promise.all(streams.map((stream) => files.discard(stream.file).catch(() => {})));
    },
  };
}
