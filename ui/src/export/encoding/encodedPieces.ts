// An encoded band as it leaves a worker: each compressed piece already in Base64, the form in which
// the host takes bytes, so that the window's thread only passes it on.
import { base64Of } from "./base64";
import { encodeBand, type BandJob, type BandOf, type StreamPiece } from "./bandEncoder";

/** A compressed piece of one stream in Base64, with the Adler-32 and length of what it holds. */
export type EncodedPiece = Omit<StreamPiece, "bytes"> & { base64: string };

export type EncodedBandPieces = BandOf<EncodedPiece>;

const inBase64 = ({ bytes, adler, length }: StreamPiece): EncodedPiece => ({ base64: base64Of(bytes), adler, length });

export async function encodeBandPieces(job: BandJob): Promise<EncodedBandPieces> {
  const band = await encodeBand(job);
  if (band.encoding === "png") return { encoding: "png", png: inBase64(band.png) };
  return { encoding: "pdf", colour: inBase64(band.colour), alpha: inBase64(band.alpha), opaque: band.opaque };
}
