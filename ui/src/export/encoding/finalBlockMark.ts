// Raw deflate data compressed whole (as the platform's compression stream gives it) made into a
// piece that other pieces may follow in one stream: the mark of its final block is cleared and an
// empty stored block brings it to a byte boundary, as a sync flush would have ended it. Finding that
// mark means walking the data's blocks, decoding their Huffman codes without keeping the output.

/** Extra bits of the length codes 257 to 285 and of the distance codes 0 to 29. */
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
/** The order in which a dynamic block gives the lengths of its code-length codes. */
const CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
const MAX_BITS = 15;

/** A canonical Huffman code: how many codes of each length, and the symbols in code order. */
interface Huffman {
  count: Uint16Array;
  symbol: Uint16Array;
}

function huffman(lengths: ArrayLike<number>): Huffman {
  const count = new Uint16Array(MAX_BITS + 1);
  for (let s = 0; s < lengths.length; s += 1) count[lengths[s]] += 1;
  const offsets = new Uint16Array(MAX_BITS + 2);
  for (let length = 1; length <= MAX_BITS; length += 1) offsets[length + 1] = offsets[length] + count[length];
  const symbol = new Uint16Array(lengths.length);
  for (let s = 0; s < lengths.length; s += 1) if (lengths[s] !== 0) symbol[offsets[lengths[s]]++] = s;
  return { count, symbol };
}

const FIXED_LITERALS = huffman(Array.from({ length: 288 }, (_, s) => (s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8)));
const FIXED_DISTANCES = huffman(new Array<number>(30).fill(5));

class BitReader {
  at = 0;
  constructor(private readonly data: Uint8Array) {}

  bits(count: number): number {
    let value = 0;
    for (let i = 0; i < count; i += 1, this.at += 1) {
      const byte = this.at >>> 3;
      if (byte >= this.data.length) throw new Error("the compressed data ended early");
      value |= ((this.data[byte] >>> (this.at & 7)) & 1) << i;
    }
    return value;
  }

  decode({ count, symbol }: Huffman): number {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let length = 1; length <= MAX_BITS; length += 1) {
      code |= this.bits(1);
      const n = count[length];
      if (code - n < first) return symbol[index + (code - first)];
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    throw new Error("the compressed data holds an unknown code");
  }
}

function dynamicCodes(reader: BitReader): [Huffman, Huffman] {
  const literals = reader.bits(5) + 257;
  const distances = reader.bits(5) + 1;
  const codeLengthCount = reader.bits(4) + 4;
  const codeLengths = new Uint8Array(19);
  for (let i = 0; i < codeLengthCount; i += 1) codeLengths[CODE_LENGTH_ORDER[i]] = reader.bits(3);
  const lengthCode = huffman(codeLengths);
  const lengths = new Uint8Array(literals + distances);
  for (let at = 0; at < lengths.length; ) {
    const symbol = reader.decode(lengthCode);
    if (symbol < 16) {
      lengths[at++] = symbol;
      continue;
    }
    const [value, repeat] =
      symbol === 16 ? [at > 0 ? lengths[at - 1] : -1, 3 + reader.bits(2)] : symbol === 17 ? [0, 3 + reader.bits(3)] : [0, 11 + reader.bits(7)];
    if (value < 0 || at + repeat > lengths.length) throw new Error("the compressed data holds bad code lengths");
    lengths.fill(value, at, at + repeat);
    at += repeat;
  }
  return [huffman(lengths.subarray(0, literals)), huffman(lengths.subarray(literals))];
}

/** Reads a Huffman-coded block's symbols up to its end. */
function skipCodedBlock(reader: BitReader, [literals, distances]: [Huffman, Huffman]) {
  for (;;) {
    const symbol = reader.decode(literals);
    if (symbol < 256) continue;
    if (symbol === 256) return;
    if (symbol > 285) throw new Error("the compressed data holds an unknown length");
    reader.bits(LENGTH_EXTRA[symbol - 257]);
    const distance = reader.decode(distances);
    if (distance > 29) throw new Error("the compressed data holds an unknown distance");
    reader.bits(DISTANCE_EXTRA[distance]);
  }
}

/** An empty stored block's length and its complement, after the block's three header bits. */
const EMPTY_STORED_LENGTHS = [0x00, 0x00, 0xff, 0xff];

/**
 * `raw` (whole raw deflate data) without its final-block mark and ended by an empty stored block
 * on a byte boundary: the same data, which further blocks may follow.
 */
export function withoutFinalMark(raw: Uint8Array): Uint8Array {
  const reader = new BitReader(raw);
  for (;;) {
    const markAt = reader.at;
    const final = reader.bits(1) === 1;
    const type = reader.bits(2);
    if (type === 0) {
      reader.at = (reader.at + 7) & ~7;
      const byte = reader.at >>> 3;
      if (byte + 4 > raw.length) throw new Error("the compressed data ended early");
      const length = raw[byte] | (raw[byte + 1] << 8);
      reader.at += (4 + length) * 8;
    } else if (type === 1) {
      skipCodedBlock(reader, [FIXED_LITERALS, FIXED_DISTANCES]);
    } else if (type === 2) {
      skipCodedBlock(reader, dynamicCodes(reader));
    } else {
      throw new Error("the compressed data holds an unknown block type");
    }
    if (!final) continue;
    const used = (reader.at + 7) >>> 3;
    if (used !== raw.length) throw new Error("the compressed data goes on after its final block");
    // The stored block's three header bits fit in what is left of the last byte, or need one more.
    const spare = (8 - (reader.at & 7)) & 7;
    const open = new Uint8Array(used + (spare >= 3 ? 0 : 1) + EMPTY_STORED_LENGTHS.length);
    open.set(raw);
    open[markAt >>> 3] &= ~(1 << (markAt & 7));
    open.set(EMPTY_STORED_LENGTHS, open.length - EMPTY_STORED_LENGTHS.length);
    return open;
  }
}
