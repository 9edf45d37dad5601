// The pixels of a region of a PNG of any size, decoded here: ImageMagick refuses images wider or
// taller than its policy allows (16384 pixels), which a large board's export can be.
import { readFile } from "node:fs/promises";
import { inflateSync } from "node:zlib";

const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

function paeth(left, up, upLeft) {
  const estimate = left + up - upLeft;
  const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - upLeft)];
  return a <= b && a <= c ? left : b <= c ? up : upLeft;
}

// The samples of (x, y, width, height) of an 8-bit, non-interlaced PNG without a palette, row
// after row, and how many samples a pixel has.
export async function pngRegion(file, [x, y, width, height]) {
  const bytes = await readFile(file);
  const imageWidth = bytes.readUInt32BE(16);
  const [depth, colour, , , interlace] = bytes.subarray(24, 29);
  if (depth !== 8 || interlace !== 0 || !(colour in CHANNELS)) throw new Error(`unsupported PNG: depth ${depth}, colour ${colour}`);
  const channels = CHANNELS[colour];
  const idat = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString("latin1", at + 4, at + 8) === "IDAT") idat.push(bytes.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  const data = inflateSync(Buffer.concat(idat));
  const stride = imageWidth * channels;
  let previous = new Uint8Array(stride);
  const region = Buffer.alloc(width * height * channels);
  for (let row = 0; row < y + height; row += 1) {
    const start = row * (stride + 1);
    const filter = data[start];
    const line = new Uint8Array(data.subarray(start + 1, start + 1 + stride));
    for (let i = 0; i < stride; i += 1) {
      const left = i >= channels ? line[i - channels] : 0;
      const upLeft = i >= channels ? previous[i - channels] : 0;
      const predictor = [0, left, previous[i], (left + previous[i]) >> 1, paeth(left, previous[i], upLeft)][filter];
      line[i] = (line[i] + predictor) & 0xff;
    }
    if (row >= y) region.set(line.subarray(x * channels, (x + width) * channels), (row - y) * width * channels);
    previous = line;
  }
  return { channels, samples: region };
}

// The smallest and largest value of each channel (0..255) within (x, y, width, height).
export async function pngRegionRange(file, box) {
  const { channels, samples } = await pngRegion(file, box);
  const ranges = Array.from({ length: channels }, () => ({ min: 255, max: 0 }));
  samples.forEach((value, i) => {
    const range = ranges[i % channels];
    range.min = Math.min(range.min, value);
    range.max = Math.max(range.max, value);
  });
  return ranges;
}

// The red, green and blue samples of the region (the alpha left out).
export async function pngRegionColour(file, box) {
  const { channels, samples } = await pngRegion(file, box);
  if (channels < 3) throw new Error("not a colour image");
  return Buffer.from(samples.filter((_, i) => i % channels < 3));
}
