// Reading back what the export encoders wrote, with the platform's own zlib reader (not the library
// that wrote it): a PNG's RGBA pixels, and the samples of a zlib stream with PNG row filters.
import { concatBytes } from "../export/encoding/pngChunks";

export async function inflated(stream: Uint8Array): Promise<Uint8Array> {
  const source = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(stream);
      controller.close();
    },
  });
  const reader = source.pipeThrough(new DecompressionStream("deflate") as unknown as TransformStream<Uint8Array, Uint8Array>).getReader();
  const parts: Uint8Array[] = [];
  for (let read = await reader.read(); !read.done; read = await reader.read()) parts.push(read.value);
  return concatBytes(parts);
}

function paeth(a: number, b: number, c: number) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/** Undoes the PNG row filters of `filtered`: rows of `width` pixels of `bpp` bytes. */
export function unfiltered(filtered: Uint8Array, width: number, bpp: number): Uint8Array {
  const stride = width * bpp;
  const rows = filtered.length / (stride + 1);
  const out = new Uint8Array(rows * stride);
  for (let y = 0; y < rows; y += 1) {
    const type = filtered[y * (stride + 1)];
    for (let i = 0; i < stride; i += 1) {
      const x = filtered[y * (stride + 1) + 1 + i];
      const left = i >= bpp ? out[y * stride + i - bpp] : 0;
      const up = y > 0 ? out[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= bpp ? out[(y - 1) * stride + i - bpp] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][type];
      if (predicted === undefined) throw new Error(`row ${y} has the filter type ${type}`);
      out[y * stride + i] = (x + predicted) & 0xff;
    }
  }
  return out;
}

/** The samples of a zlib stream holding rows with PNG row filters. */
export const zlibRows = async (stream: Uint8Array, width: number, bpp: number) => unfiltered(await inflated(stream), width, bpp);

/** The size and RGBA pixels of an 8-bit RGBA PNG. */
export async function pngPixels(png: Uint8Array) {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (!signature.every((byte, i) => png[i] === byte)) throw new Error("not a PNG");
  let at = 8;
  let width = 0;
  let height = 0;
  const data: Uint8Array[] = [];
  const types: string[] = [];
  while (at < png.length) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...png.subarray(at + 4, at + 8));
    const body = png.subarray(at + 8, at + 8 + length);
    types.push(type);
    if (type === "IHDR") {
      width = view.getUint32(at + 8);
      height = view.getUint32(at + 12);
      if (body[8] !== 8 || body[9] !== 6) throw new Error("not 8-bit RGBA");
    }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const stream = concatBytes(data);
  return { width, height, types, pixels: await zlibRows(stream, width, 4) };
}
