// A worker that encodes the bands of an export image (see encodedPieces).
import type { BandJob } from "./bandEncoder";
import { encodeBandPieces } from "./encodedPieces";

interface Request {
  id: number;
  job: BandJob;
}

self.onmessage = async (event: MessageEvent<Request>) => {
  const { id, job } = event.data;
  try {
    self.postMessage({ id, band: await encodeBandPieces(job) });
  } catch (failure) {
    self.postMessage({ id, failure: failure instanceof Error ? failure.message : String(failure) });
  }
};
