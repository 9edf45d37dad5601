// The report written by the real PDF writer, with its checkpoints between pages, and its file put
// together around the board image kept in export files.
import { jsPDF } from "jspdf";
import { afterEach, beforeAll, describe, expect, it, onTestFinished, vi } from "vitest";
import { inThreadEncoders } from "../testing/inThreadEncoders";
import { zlibRows } from "../testing/pngDecoding";
import { aNode, aRelationship } from "../testing/records";
import { stagedFilesInMemory } from "../testing/stagedFilesInMemory";
import type { ExportStep } from "./exportProgress";
import { forgetPagesAhead } from "./pageStreams";
import { nextTask } from "./pacing";
import { buildReportPdf, imagePdfPieces, reportPdfPieces } from "./pdfWriter";
import type { PlaceholderStreams } from "./pdfImage";
import type { ReportInput } from "./reportLayout";
import { splicedPdf, type DocumentPiece } from "./splicedPdf";
import { stagedDocument } from "./stagedDocument";
import { stagedImageWriter, type StagedImage } from "./stagedImage";
import boldFont from "@system-fonts/DejaVuSans-Bold.ttf?inline";
import regularFont from "@system-fonts/DejaVuSans.ttf?inline";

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

const IMAGE_WIDTH = 6;
const IMAGE_HEIGHT = 5;
/** The board image's pixels: a gradient, the first row half transparent. */
const imagePixels = Uint8ClampedArray.from({ length: IMAGE_WIDTH * IMAGE_HEIGHT * 4 }, (_, i) =>
  i % 4 === 3 ? (i < IMAGE_WIDTH * 4 ? 128 : 255) : (i * 9) % 256,
);

/** The board image in export files kept in memory, as the exports hand it to the writer. */
async function stagedBoardImage() {
  const memory = stagedFilesInMemory();
  const writer = stagedImageWriter("pdf", IMAGE_WIDTH, IMAGE_HEIGHT, memory.files, inThreadEncoders(1));
  await writer.receive({ top: 0, pixels: { data: imagePixels.slice(), width: IMAGE_WIDTH, height: IMAGE_HEIGHT } as ImageData, width: IMAGE_WIDTH, height: IMAGE_HEIGHT });
  return { memory, image: await writer.finish() };
}

/** The file the host puts together from `pieces`, as text of one character per byte. */
async function fileOf(pieces: readonly DocumentPiece[], memory: ReturnType<typeof stagedFilesInMemory>) {
  const file = await stagedDocument(pieces, memory.files, async () => {});
  await memory.files.save(file, "/out.pdf");
  return String.fromCharCode(...memory.saved.get("/out.pdf")!);
}

/** The document's pieces as text, its streams by their file and length. */
const piecesText = (pieces: readonly DocumentPiece[]) =>
  pieces.map((piece) => ("text" in piece ? piece.text : `<stream ${piece.stream.file} ${piece.stream.bytes}>`)).join("");

function board(cards: number): ReportInput {
  const nodes = Array.from({ length: cards }, (_, i) =>
    aNode(i + 1, 1, {
      displayName: i % 2 ? `Card ${i + 1}` : null,
      notes: Array.from({ length: (i % 5) + 1 }, (_, line) => `Line ${line + 1} of the notes of card ${i + 1}`).join("\n"),
      tags: "urgent, privileged",
    }),
  );
  return {
    projectName: "Case",
    projectDescription: "About the case",
    canvasImage: "board",
    canvasWidth: IMAGE_WIDTH,
    canvasHeight: IMAGE_HEIGHT,
    nodes,
    relationships: nodes.slice(1).map((node, i) => aRelationship(i + 1, nodes[i].id, node.id)),
    includeNotes: true,
    includeTags: true,
  };
}

/** The document's text with its random file identifier left out. */
const withoutFileId = (text: string) => text.replace(/\/ID \[ <[0-9A-F]{32}> <[0-9A-F]{32}> \]/, "/ID []");

/**
 * Checks the file's cross-reference table: each object is where the table says it starts. Answers
 * the objects' text by number.
 */
function objectsOf(pdf: string) {
  const startxref = Number(/startxref\n(\d+)\n%%EOF\s*$/.exec(pdf)![1]);
  expect(pdf.slice(startxref, startxref + 5)).toBe("xref\n");
  const [, first, count] = /^xref\n(\d+) (\d+)\n/.exec(pdf.slice(startxref))!;
  expect(Number(first)).toBe(0);
  const entries = pdf.slice(startxref).split("\n").slice(2, 2 + Number(count));
  const objects = new Map<number, string>();
  entries.forEach((entry, number) => {
    if (!entry.includes(" n")) return;
    const offset = Number(entry.slice(0, 10));
    expect(pdf.slice(offset, offset + `${number} 0 obj`.length)).toBe(`${number} 0 obj`);
    objects.set(number, pdf.slice(offset, pdf.indexOf("endobj", offset)));
  });
  return objects;
}

/** The bytes of the stream of the image XObject whose dictionary matches `kind`, by its /Length. */
function imageStream(objects: Map<number, string>, kind: RegExp) {
  const object = [...objects.values()].find((text) => /\/Subtype \/Image/.test(text) && kind.test(text))!;
  const length = Number(/\/Length (\d+)/.exec(object)![1]);
  const start = object.indexOf("stream\n") + 7;
  expect(object.slice(start + length)).toMatch(/^\s*endstream/);
  return { object, bytes: Uint8Array.from(object.slice(start, start + length), (char) => char.charCodeAt(0)) };
}

describe("the PDF report between pages", () => {
  it("reports its steps in order: cards laid out, each page drawn, then the file", async () => {
    const { image } = await stagedBoardImage();
    const steps: ExportStep[] = [];
    const pieces = await reportPdfPieces(board(30), image, async (step) => {
      steps.push(step);
    });
    const pageCount = Number(/\/Count (\d+)/.exec(piecesText(pieces))![1]);
    expect(pageCount).toBeGreaterThan(5);
    const layout = steps.filter((step) => step.step === "layout");
    expect(layout.at(-1)).toEqual({ step: "layout", cardsDone: 30, cards: 30 });
    expect(layout).toHaveLength(pageCount);
    expect(steps.slice(layout.length)).toEqual([
      ...Array.from({ length: pageCount }, (_, index) => ({ step: "pages", page: index + 1, pages: pageCount })),
      { step: "file" },
    ]);
  });

  it("writes the same bytes whether or not it gives the window back at every step", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-04T05:06:07Z"));
    const { image } = await stagedBoardImage();
    const straight = piecesText(await reportPdfPieces(board(40), image));
    const paused = piecesText(await reportPdfPieces(board(40), image, () => nextTask()));
    expect(withoutFileId(paused)).toBe(withoutFileId(straight));
  });

  it("compresses each page as it is drawn, so that the output compresses no page again and writes the same bytes", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-03-04T05:06:07Z"));
    const { image } = await stagedBoardImage();
    const contents = (doc: Awaited<ReturnType<typeof buildReportPdf>>) =>
      (doc.internal as unknown as { pages: string[][] }).pages.slice(1).map((lines) => lines.join("\n"));
    const compressedPages = (pages: string[]) => compressed.filter((data) => pages.includes(data)).length;
    const aheadStreams: PlaceholderStreams = new Map();
    const ahead = await buildReportPdf(board(40), image, aheadStreams);
    const pages = contents(ahead);
    expect(pages.length).toBeGreaterThan(5);
    expect(compressedPages(pages)).toBe(pages.length);
    compressed.length = 0;
    const output = ahead.output();
    expect(compressedPages(pages)).toBe(0);

    // The same report with nothing done ahead: the output compresses every page, to the same bytes.
    const plainStreams: PlaceholderStreams = new Map();
    const plain = await buildReportPdf(board(40), image, plainStreams);
    forgetPagesAhead();
    compressed.length = 0;
    const plainOutput = plain.output();
    expect(compressedPages(contents(plain))).toBe(pages.length);
    // Each document has placeholders of its own; the files they make are the same.
    const file = (text: string, streams: PlaceholderStreams) => withoutFileId(piecesText(splicedPdf(text, streams)));
    expect(file(plainOutput, plainStreams)).toBe(file(output, aheadStreams));
  });
});

describe("a PDF put together around the board image", () => {
  it.each([
    ["the report", (image: StagedImage) => reportPdfPieces(board(12), image)],
    ["the one-page PDF", (image: StagedImage) => imagePdfPieces(image)],
  ])("%s: every object where the table says, the image's samples and mask whole", async (_name, pieces) => {
    const { image, memory } = await stagedBoardImage();
    const pdf = await fileOf(await pieces(image), memory);
    expect(pdf.startsWith("%PDF-")).toBe(true);
    const objects = objectsOf(pdf);
    const colour = imageStream(objects, /\/ColorSpace \/DeviceRGB/);
    expect(colour.object).toMatch(/\/DecodeParms <<\/Predictor 15 \/Colors 3 \/BitsPerComponent 8 \/Columns 6>>/);
    expect(colour.object).toMatch(/\/SMask \d+ 0 R/);
    expect(await zlibRows(colour.bytes, IMAGE_WIDTH, 3)).toEqual(new Uint8Array(imagePixels.filter((_, i) => i % 4 !== 3)));
    const mask = imageStream(objects, /\/ColorSpace \/DeviceGray/);
    expect(mask.object).toMatch(/\/Predictor 15 \/Colors 1 \/BitsPerComponent 8 \/Columns 6/);
    expect(await zlibRows(mask.bytes, IMAGE_WIDTH, 1)).toEqual(new Uint8Array(imagePixels.filter((_, i) => i % 4 === 3)));
  });
});

describe("the report's texts as the writer draws them", () => {
  // The Unicode font's files, which the page fetches from the interface files, come inlined here.
  beforeAll(() => {
    const inlined: Record<string, string> = { "DejaVuSans.ttf": regularFont, "DejaVuSans-Bold.ttf": boldFont };
    const fetchData = globalThis.fetch;
    vi.stubGlobal("fetch", (url: string) => fetchData(inlined[url.slice(url.lastIndexOf("/") + 1)]));
    return () => vi.unstubAllGlobals();
  });

  it.each([
    { font: "the standard font", words: "Plain", family: "helvetica" },
    { font: "the Unicode font", words: "Δelta ✓", family: "DejaVuSans" },
  ])("in $font, a tab is a space and control characters are left out, nothing after them lost", async ({ words, family }) => {
    const { image } = await stagedBoardImage();
    const drawn: { text: string; font: string }[] = [];
    // Each text as the writer receives it, before any font's encoding, with the font it is drawn in.
    type TextEvent = { text: string | string[]; mutex: { activeFontKey: string; fonts: Record<string, { fontName: string }> } };
    const events = (jsPDF.API as unknown as { events: [string, (payload: TextEvent) => void][] }).events;
    const seen: [string, (payload: TextEvent) => void] = [
      "preProcessText",
      ({ text, mutex }) => {
        for (const line of [text].flat()) drawn.push({ text: line, font: mutex.fonts[mutex.activeFontKey].fontName });
      },
    ];
    events.push(seen);
    onTestFinished(() => void events.splice(events.indexOf(seen), 1));
    const card = aNode(1, 1, {
      displayName: `${words}\tcard`,
      notes: `${words}\tafter a tab\u0007 and a bell,\u0085 a C1 control\r\nthe next line\rand the last`,
      tags: "one,\ttwo",
    });
    await buildReportPdf({ ...board(0), projectName: `Case\u0000 ${words}`, nodes: [card], relationships: [] }, image, new Map());
    const texts = drawn.map((line) => line.text);
    for (const expected of [
      `Case ${words}`,
      `${words} card`,
      `${words} after a tab and a bell, a C1 control`,
      "the next line",
      "and the last",
      "one, two",
    ]) {
      expect(texts).toContain(expected);
    }
    expect(texts.filter((line) => /[\u0000-\u001F\u007F-\u009F]/.test(line))).toEqual([]);
    expect(new Set(drawn.map((line) => line.font))).toEqual(new Set([family]));
  });
});
