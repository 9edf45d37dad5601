// A worker that writes the PDF report (see `reportPdfPieces`): its layout, its pages and above all
// the writer's putting together of the whole file, one long piece of work, run beside the window's
// thread. The steps reach the window at most every `STEP_MS`, and at once when their kind changes.
import type { ExportStep } from "./exportProgress";
import { pacedSteps } from "./pacing";
import { reportPdfPieces } from "./pdfWriter";
import type { ReportRequest, ReportUpdate } from "./reportWorker";

const STEP_MS = 50;

const post = (update: ReportUpdate) => self.postMessage(update);

self.onmessage = async (event: MessageEvent<ReportRequest>) => {
  const { input, image } = event.data;
  // Nothing here needs the window given back: a step is only posted.
  const checkpoint = pacedSteps<ExportStep>((step) => post({ step }), { sliceMs: STEP_MS, maxSliceMs: STEP_MS, pause: async () => {} });
  try {
    post({ pieces: await reportPdfPieces(input, image, checkpoint) });
  } catch (failure) {
    post({ failure: failure instanceof Error ? failure.message : String(failure) });
  }
};
