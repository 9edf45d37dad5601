// Workers that encode the bands of an export image beside the window's thread: one job at a time
// each, the band's pixels moved to the worker rather than copied.
import type { BandJob } from "./bandEncoder";
import type { EncodedBandPieces } from "./encodedPieces";

/** What the pool needs of a worker (a web worker, or an object that stands in for one in tests). */
export interface EncoderWorker {
  postMessage(message: unknown, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  terminate(): void;
}

interface Pending {
  id: number;
  job: BandJob;
  resolve(band: EncodedBandPieces): void;
  reject(failure: Error): void;
}

const newWorker = (): EncoderWorker => new Worker(new URL("./bandEncoder.worker.ts", import.meta.url), { type: "module" });

/**
 * Workers for an export: two fewer than the processor's cores, leaving the window's thread and its
 * painting room; at most two, since each holds a band's pixels and its own garbage while it works.
 * With the platform's compression two keep up with the drawing, which is the slower part; a third
 * cost the web process some 60 MiB more without making the export faster.
 */
export function poolSize(cores: number | undefined = globalThis.navigator?.hardwareConcurrency): number {
  return Math.max(1, Math.min(2, (cores ?? 2) - 2));
}

export class EncoderPool {
  private readonly idle: EncoderWorker[] = [];
  private readonly queue: Pending[] = [];
  private readonly busy = new Map<EncoderWorker, Pending>();
  private readonly workers: EncoderWorker[] = [];
  private nextId = 1;
  private closed = false;

  constructor(readonly size: number = poolSize(), makeWorker: () => EncoderWorker = newWorker) {
    for (let i = 0; i < size; i += 1) {
      const worker = makeWorker();
      worker.onmessage = (event) => this.settle(worker, event.data);
      worker.onerror = (event) => {
        event.preventDefault?.();
        this.settle(worker, { failure: event.message || "the image encoder stopped" });
      };
      this.workers.push(worker);
      this.idle.push(worker);
    }
  }

  /** Encodes `job` on the next free worker; `job.pixels` is moved there and no longer usable here. */
  encode(job: BandJob): Promise<EncodedBandPieces> {
    if (this.closed) return Promise.reject(new Error("the image encoder was closed"));
    return new Promise((resolve, reject) => {
      this.queue.push({ id: this.nextId++, job, resolve, reject });
      this.dispatch();
    });
  }

  /** Ends the workers; jobs not yet done fail. */
  close() {
    if (this.closed) return;
    this.closed = true;
    for (const worker of this.workers) worker.terminate();
    const failure = new Error("the image encoder was closed");
    for (const pending of [...this.busy.values(), ...this.queue]) pending.reject(failure);
    this.busy.clear();
    this.queue.length = 0;
  }

  private dispatch() {
    while (this.idle.length > 0 && this.queue.length > 0) {
      const worker = this.idle.pop()!;
      const pending = this.queue.shift()!;
      this.busy.set(worker, pending);
      const { job } = pending;
      const transfer: Transferable[] = [job.pixels.buffer as ArrayBuffer];
      worker.postMessage({ id: pending.id, job }, transfer);
    }
  }

  private settle(worker: EncoderWorker, answer: { band?: EncodedBandPieces; failure?: string }) {
    const pending = this.busy.get(worker);
    if (!pending) return;
    this.busy.delete(worker);
    this.idle.push(worker);
    if (answer.band) pending.resolve(answer.band);
    else pending.reject(new Error(answer.failure ?? "the image encoder failed"));
    this.dispatch();
  }
}
