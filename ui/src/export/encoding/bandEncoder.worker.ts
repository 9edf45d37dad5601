// A worker that encodes the bands of an export image (see encodedPieces).
import type { BandJob } from "./bandEncoder";
import { encodeBandPieces } from "./encodedPieces";

interface Request {
  id: number;
  job: BandJob;
}

self.onmessage = async (event: MessageEvent<Request>) => {
  const { id, job } = event.data;
  // The band's pixels are given up with the answer (moved with it, though it does not hold them),
  // which frees them at once: a worker's collector, which does not count pixels moved in from the
  // window, would otherwise leave many bands' worth of them waiting.
  const free = [job.pixels.buffer as ArrayBuffer];
  try {
    self.postMessage({ id, band: await encodeBandPieces(job) }, { transfer: free });
  } catch (failure) {
    self.postMessage({ id, failure: failure instanceof Error ? failure.message : String(failure) }, { transfer: free });
  }
};
