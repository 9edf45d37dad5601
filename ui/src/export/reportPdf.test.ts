// The report written by the real PDF writer, with its checkpoints between pages.
import { jsPDF } from "jspdf";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { aNode, aRelationship } from "../testing/records";
import { forgetPagesAhead } from "./pageStreams";
import { nextTask } from "./pacing";
import { buildReportPdf, pdfBase64, reportPdfBase64 } from "./pdfWriter";
import type { ReportInput } from "./reportLayout";
import type { ReportStep } from "./reportProgress";

// Every stream the writer compresses, seen below the lookup of the pages compressed ahead (which
// the writer's loading puts in front of it).
const compressed: string[] = [];
beforeAll(() => {
  const api = jsPDF.API as unknown as Record<string, (data: string, filters: string[]) => unknown>;
  const filter = api.processDataByFilters;
  api.processDataByFilters = (data, filters) => {
    compressed.push(data);
    return filter(data, filters);
  };
});
// The writer's form plugin complains on the console at each output where no page holds a form.
beforeAll(() => {
  const error = console.error;
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => {
    if (!String(args[0]).startsWith("jsPDF PubSub Error")) error(...args);
  });
});
afterEach(() => {
  vi.useRealTimers();
  compressed.length = 0;
});

function board(cards: number): ReportInput {
  const nodes = Array.from({ length: cards }, (_, i) =>
    aNode(i + 1, 1, {
      displayName: i % 2 ? `Card ${i + 1}` : null,
      notes: Array.from({ length: (i % 5) + 1 }, (_, line) => `Line ${line + 1} of the notes of card ${i + 1}`).join("\n"),
      tags: "urgent, privileged",
    }),
  );
  const pixels = { width: 4, height: 2, data: new Uint8ClampedArray(32).fill(200) } as unknown as ImageData;
  return {
    projectName: "Case",
    projectDescription: "About the case",
    canvasImage: "data:image/png;base64,AAAA",
    canvasPixels: pixels,
    canvasWidth: 4,
    canvasHeight: 2,
    nodes,
    relationships: nodes.slice(1).map((node, i) => aRelationship(i + 1, nodes[i].id, node.id)),
    includeNotes: true,
    includeTags: true,
  };
}

/** The document's text with its random file identifier left out. */
const withoutFileId = (base64: string) => atob(base64).replace(/\/ID \[ <[0-9A-F]{32}> <[0-9A-F]{32}> \]/, "/ID []");

describe("the PDF report between pages", () => {
  it("reports its steps in order: cards laid out, the image, each page drawn, then the file", async () => {
    const steps: ReportStep[] = [];
    const base64 = await reportPdfBase64(board(30), async (step) => {
      steps.push(step);
    });
    const pageCount = Number(/\/Count (\d+)/.exec(atob(base64))![1]);
    expect(pageCount).toBeGreaterThan(5);
    const layout = steps.filter((step) => step.step === "layout");
    expect(layout.at(-1)).toEqual({ step: "layout", cardsDone: 30, cards: 30 });
    expect(layout).toHaveLength(pageCount);
    // The image's 8 pixels, not opaque: split (colour, then alpha) and compressed (colour, then alpha), each in one piece.
    expect(steps.slice(layout.length)).toEqual([
      { step: "image", done: 0, total: 0 },
      { step: "image", done: 8, total: 16 },
      { step: "image", done: 8, total: 16 },
      { step: "image", done: 14, total: 16 },
      { step: "image", done: 16, total: 16 },
      ...Array.from({ length: pageCount }, (_, index) => ({ step: "pages", page: index + 1, pages: pageCount })),
      { step: "file" },
    ]);
  });

  it("writes the same bytes whether or not it gives the window back at every step", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-04T05:06:07Z"));
    const straight = await reportPdfBase64(board(40));
    const paused = await reportPdfBase64(board(40), () => nextTask());
    expect(withoutFileId(paused)).toBe(withoutFileId(straight));
  });

  it("compresses each page as it is drawn, so that the output compresses no page again and writes the same bytes", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-04T05:06:07Z"));
    const contents = (doc: Awaited<ReturnType<typeof buildReportPdf>>) =>
      (doc.internal as unknown as { pages: string[][] }).pages.slice(1).map((lines) => lines.join("\n"));
    const compressedPages = (pages: string[]) => compressed.filter((data) => pages.includes(data)).length;

    const ahead = await buildReportPdf(board(40));
    const pages = contents(ahead);
    expect(pages.length).toBeGreaterThan(5);
    expect(compressedPages(pages)).toBe(pages.length);
    compressed.length = 0;
    const output = pdfBase64(ahead);
    expect(compressedPages(pages)).toBe(0);

    // The same report with nothing done ahead: the output compresses every page, to the same bytes.
    const plain = await buildReportPdf(board(40));
    forgetPagesAhead();
    compressed.length = 0;
    const plainOutput = pdfBase64(plain);
    expect(compressedPages(contents(plain))).toBe(pages.length);
    expect(withoutFileId(plainOutput)).toBe(withoutFileId(output));
  });
});
