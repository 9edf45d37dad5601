// The PDF report written by a worker of its own (see reportPdf.worker.ts), its steps shown as it
// goes; the worker ends with the report.
import type { ExportStep } from "./exportProgress";
import type { ReportInput } from "./reportLayout";
import type { DocumentPiece } from "./splicedPdf";
import type { StagedImage } from "./stagedImage";

export interface ReportRequest {
  input: ReportInput;
  image: StagedImage;
}

export type ReportUpdate = { step: ExportStep } | { pieces: DocumentPiece[] } | { failure: string };

/** What is needed of a worker (a web worker, or an object that stands in for one in tests). */
export interface ReportWorker {
  postMessage(message: ReportRequest): void;
  onmessage: ((event: MessageEvent<ReportUpdate>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  terminate(): void;
}

const newWorker = (): ReportWorker => new Worker(new URL("./reportPdf.worker.ts", import.meta.url), { type: "module" });

/**
 * The pieces of the report's file, written by a worker; each step it reports is handed to
 * `checkpoint`, in order, and the pieces are answered once the last step was shown.
 */
export function reportPdfBesideWindow(
  input: ReportInput,
  image: StagedImage,
  checkpoint: (step: ExportStep) => Promise<void>,
  makeWorker: () => ReportWorker = newWorker,
): Promise<DocumentPiece[]> {
  return new Promise((resolve, reject) => {
    const worker = makeWorker();
    let shown = Promise.resolve();
    worker.onmessage = ({ data }) => {
      if ("step" in data) {
        const { step } = data;
        shown = shown.then(() => checkpoint(step));
        return;
      }
      worker.terminate();
      if ("pieces" in data) shown.then(() => resolve(data.pieces), reject);
      else reject(new Error(data.failure));
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || "the report could not be written"));
    };
    worker.postMessage({ input, image });
  });
}
