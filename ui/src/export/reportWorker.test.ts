import { describe, expect, it, vi } from "vitest";
import type { ExportStep } from "./exportProgress";
import type { ReportInput } from "./reportLayout";
import { reportPdfBesideWindow, type ReportRequest, type ReportUpdate, type ReportWorker } from "./reportWorker";
import type { StagedImage } from "./stagedImage";

const input = { projectName: "Case", nodes: [], relationships: [] } as unknown as ReportInput;
const image: StagedImage = { encoding: "pdf", width: 2, height: 1, colour: { file: 3, bytes: 20 }, alpha: null };

/** A worker that answers each request with `updates`, as separate messages. */
function fakeWorker(updates: (ReportUpdate | "crash")[]) {
  const worker: ReportWorker & { requests: ReportRequest[]; terminated: boolean } = {
    requests: [],
    terminated: false,
    onmessage: null,
    onerror: null,
    postMessage(request) {
      this.requests.push(request);
      for (const update of updates) {
        setTimeout(() => {
          if (update === "crash") worker.onerror?.({ message: "script failed" } as ErrorEvent);
          else worker.onmessage?.({ data: update } as MessageEvent<ReportUpdate>);
        });
      }
    },
    terminate() {
      this.terminated = true;
    },
  };
  return worker;
}

describe("reportPdfBesideWindow", () => {
  it("shows the worker's steps in order, each awaited, and answers the pieces after the last", async () => {
    const steps: ExportStep[] = [{ step: "layout", cardsDone: 1, cards: 2 }, { step: "pages", page: 1, pages: 3 }, { step: "file" }];
    const worker = fakeWorker([...steps.map((step) => ({ step })), { pieces: [{ text: "%PDF" }] }]);
    const shown: string[] = [];
    const checkpoint = vi.fn(async (step: ExportStep) => {
      await new Promise((resolve) => setTimeout(resolve, 5));
      shown.push(step.step);
    });
    const pieces = await reportPdfBesideWindow(input, image, checkpoint, () => worker);
    expect(pieces).toEqual([{ text: "%PDF" }]);
    expect(shown).toEqual(["layout", "pages", "file"]);
    expect(worker.requests).toEqual([{ input, image }]);
    expect(worker.terminated).toBe(true);
  });

  it.each([
    ["a failure the worker reports", [{ failure: "the report font could not be loaded" }] as (ReportUpdate | "crash")[], "the report font could not be loaded"],
    ["a worker whose script fails", ["crash"] as (ReportUpdate | "crash")[], "script failed"],
  ])("rejects with %s and ends the worker", async (_what, updates, message) => {
    const worker = fakeWorker(updates);
    await expect(reportPdfBesideWindow(input, image, async () => {}, () => worker)).rejects.toThrow(message);
    expect(worker.terminated).toBe(true);
  });
});
