// An encoded band as it leaves a worker: each compressed piece already in Base64, the form in which
// the host takes bytes, so that the window's thread only passes it on.
import { base64Of } from "./base64";
import { encodeBand, type BandJob } from "./bandEncoder";

/** A compressed piece of one stream in Base64, with the Adler-32 and length of what it holds. */
export interface EncodedPiece {
  base64: string;
  adler: number;
  length: number;
}

export type EncodedBandPieces =
  | { encoding: "png"; png: EncodedPiece }
  | { encoding: "pdf"; colour: EncodedPiece; alpha: EncodedPiece; opaque: boolean };

const inBase64 = ({ bytes, adler, length }: { bytes: Uint8Array; adler: number; length: number }): EncodedPiece => ({
  base64: base64Of(bytes),
  adler,
  length,
});

export function encodeBandPieces(job: BandJob): EncodedBandPieces {
  const band = encodeBand(job);
  if (band.encoding === "png") return { encoding: "png", png: inBase64(band.png) };
  return { encoding: "pdf", colour: inBase64(band.colour), alpha: inBase64(band.alpha), opaque: band.opaque };
}
