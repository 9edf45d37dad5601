// Band encoders that run in the test's own thread, a turn later, standing in for web workers.
import { encodeBandPieces } from "../export/encoding/encodedPieces";
import { EncoderPool, type EncoderWorker } from "../export/encoding/encoderPool";

export function inThreadWorker(): EncoderWorker {
  const worker: EncoderWorker = {
    onmessage: null,
    onerror: null,
    postMessage(message) {
      const { id, job } = message as { id: number; job: Parameters<typeof encodeBandPieces>[0] };
      setTimeout(async () => worker.onmessage?.({ data: { id, band: await encodeBandPieces(job) } } as MessageEvent));
    },
    terminate() {},
  };
  return worker;
}

export const inThreadEncoders = (size = 2) => new EncoderPool(size, inThreadWorker);
