import { describe, expect, it, vi } from "vitest";
import { inThreadEncoders } from "../testing/inThreadEncoders";
import { pngPixels, zlibRows } from "../testing/pngDecoding";
import { aNode, aProject, aRelationship } from "../testing/records";
import { stagedFilesInMemory } from "../testing/stagedFilesInMemory";
import { ALL_EXPORT_OPTIONS, type CanvasExportOptions } from "./exportOptions";
import type { ExportStep } from "./exportProgress";
import { exportImage, exportReport, type ExportServices, type ExportSubject } from "./exportRun";
import { imageBands } from "./imageBands";
import type { ReportInput } from "./reportLayout";
import type { DocumentPiece } from "./splicedPdf";
import type { StagedImage } from "./stagedImage";
import type { BandReceiver } from "./stageImage";

/** A board image whose every pixel tells where it is, with a transparent corner. */
function boardPixels(width: number, height: number) {
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      pixels.set([x % 256, y % 256, (x * y) % 251, x < 3 && y < 3 ? 0 : 255], (y * width + x) * 4);
    }
  }
  return pixels;
}

function services(savePath: string | null = "/home/u/Downloads/out") {
  const memory = stagedFilesInMemory();
  const steps: ExportStep[] = [];
  const events: string[] = [];
  const host = {
    downloadPath: vi.fn(async (name: string) => `/home/u/Downloads/${name}`),
    askSavePath: vi.fn(async () => {
      events.push("save dialog");
      return savePath;
    }),
    files: memory.files,
    encoders: () => inThreadEncoders(2),
    imagePdf: vi.fn(async (image: StagedImage): Promise<DocumentPiece[]> => {
      if (image.encoding !== "pdf") throw new Error("not PDF samples");
      return [{ text: "%PDF-" }, { stream: image.colour }, { text: "%%EOF" }];
    }),
    reportPdf: vi.fn(async (_input: ReportInput, image: StagedImage, checkpoint: (step: ExportStep) => Promise<void>): Promise<DocumentPiece[]> => {
      await checkpoint({ step: "pages", page: 1, pages: 1 });
      if (image.encoding !== "pdf") throw new Error("not PDF samples");
      return [{ text: "%PDF-report" }, { stream: image.colour }];
    }),
    checkpoint: vi.fn(async (step: ExportStep) => void steps.push(step)),
    alert: vi.fn((message: string) => void events.push(`alert ${message}`)),
  } satisfies ExportServices;
  return { host, memory, steps, events };
}

function subject(fields: Partial<ExportSubject> = {}, size = { width: 40, height: 30, reducedToPercent: undefined as number | undefined }) {
  const rendered: CanvasExportOptions[] = [];
  const board = {
    exportCanvas: async (options: CanvasExportOptions, bands: BandReceiver) => {
      rendered.push(options);
      const { width, height } = size;
      const all = boardPixels(width, height);
      // Bands of 7 rows: a first, middle and a shorter last band.
      for (const band of imageBands(width, height, width * 7)) {
        const data = all.slice(band.top * width * 4, (band.top + band.rows) * width * 4);
        await bands.pause();
        await bands.receive({ top: band.top, pixels: { data, width, height: band.rows } as ImageData, width, height });
      }
      return { width, height, ...(size.reducedToPercent === undefined ? {} : { reducedToPercent: size.reducedToPercent }) };
    },
  };
  return {
    rendered,
    project: aProject(1, { name: "Case", description: "About" }),
    board,
    nodes: () => [aNode(1, 1)],
    relationships: () => [aRelationship(5, 1, 1)],
    ...fields,
  } satisfies ExportSubject & { rendered: CanvasExportOptions[] };
}

const text = (bytes: Uint8Array) => String.fromCharCode(...bytes);
const rgbOf = (rgba: Uint8ClampedArray) => rgba.filter((_, i) => i % 4 !== 3);

describe("exportImage", () => {
  it("saves the board's pixels as a PNG at the path chosen after the image was drawn", async () => {
    const { host, memory, steps, events } = services("/out.png");
    const board = subject();
    await exportImage("png", ALL_EXPORT_OPTIONS, board, host);
    expect(board.rendered.map((options) => [options.format, options.scale])).toEqual([["png", 2]]);
    expect(host.downloadPath).toHaveBeenCalledWith("Case.png");
    expect(host.askSavePath).toHaveBeenCalledWith("/home/u/Downloads/Case.png", "PNG", "png");
    const png = await pngPixels(memory.saved.get("/out.png")!);
    expect([png.width, png.height]).toEqual([40, 30]);
    expect(png.pixels).toEqual(new Uint8Array(boardPixels(40, 30)));
    // The image was drawn, band by band, before the save dialog opened.
    const rowsDone = steps.flatMap((step) => (step.step === "image" ? [step.rowsDone] : []));
    expect([...new Set(rowsDone)]).toEqual([0, 7, 14, 21, 28, 30]);
    expect(events).toEqual(["save dialog"]);
    expect(memory.open.size).toBe(0);
    expect(host.alert).not.toHaveBeenCalled();
  });

  it("wraps the PNG in an SVG of the image's size, drawn at scale 1", async () => {
    const { host, memory } = services("/out.svg");
    const board = subject();
    await exportImage("svg", ALL_EXPORT_OPTIONS, board, host);
    expect(board.rendered.map((options) => [options.format, options.scale])).toEqual([["svg", 1]]);
    const svg = new DOMParser().parseFromString(text(memory.saved.get("/out.svg")!), "image/svg+xml").documentElement;
    expect(svg.namespaceURI).toBe("http://www.w3.org/2000/svg");
    expect(["width", "height", "viewBox"].map((name) => svg.getAttribute(name))).toEqual(["40", "30", "0 0 40 30"]);
    const [image] = Array.from(svg.getElementsByTagName("image"));
    expect([image.getAttribute("width"), image.getAttribute("height")]).toEqual(["40", "30"]);
    const href = image.getAttribute("href")!;
    expect(href.startsWith("data:image/png;base64,")).toBe(true);
    const png = await pngPixels(Uint8Array.from(atob(href.slice(22)), (char) => char.charCodeAt(0)));
    expect(png.pixels).toEqual(new Uint8Array(boardPixels(40, 30)));
    expect(memory.open.size).toBe(0);
  });

  it("puts the compressed colour samples into the one-page PDF", async () => {
    const { host, memory } = services("/out.pdf");
    await exportImage("pdf", ALL_EXPORT_OPTIONS, subject(), host);
    const saved = memory.saved.get("/out.pdf")!;
    expect(text(saved.subarray(0, 5))).toBe("%PDF-");
    expect(text(saved.subarray(saved.length - 5))).toBe("%%EOF");
    expect(await zlibRows(saved.subarray(5, saved.length - 5), 40, 3)).toEqual(new Uint8Array(rgbOf(boardPixels(40, 30))));
    expect(memory.open.size).toBe(0);
  });

  it("suggests a name whose slashes became underscores, and \"canvas\" for an empty name", async () => {
    const { host } = services();
    await exportImage("png", ALL_EXPORT_OPTIONS, subject({ project: aProject(1, { name: "2024/05 Smith" }) }), host);
    await exportImage("svg", ALL_EXPORT_OPTIONS, subject({ project: aProject(1, { name: "" }) }), host);
    expect(host.downloadPath.mock.calls).toEqual([["2024_05 Smith.png"], ["canvas.svg"]]);
  });

  it.each(["png", "svg", "pdf"] as const)("writes nothing and keeps no file when the %s's save dialog is cancelled", async (format) => {
    const { host, memory } = services(null);
    await exportImage(format, ALL_EXPORT_OPTIONS, subject(), host);
    expect(memory.saved.size).toBe(0);
    expect(memory.open.size).toBe(0);
    expect(host.alert).not.toHaveBeenCalled();
  });

  it.each([
    ["no project", { project: null }, "No project selected."],
    ["no stage", { board: null }, "Canvas is not ready yet."],
  ])("with %s alerts and renders nothing", async (_name, fields, message) => {
    const { host } = services();
    await exportImage("png", ALL_EXPORT_OPTIONS, subject(fields), host);
    expect(host.alert).toHaveBeenCalledWith(message);
    expect(host.askSavePath).not.toHaveBeenCalled();
  });

  it.each(["png", "pdf"] as const)("passes on a failed %s save and lets its files go", async (format) => {
    const { host, memory } = services();
    memory.files.save = vi.fn(async () => Promise.reject("failed to open /x: Permission denied"));
    await expect(exportImage(format, ALL_EXPORT_OPTIONS, subject(), host)).rejects.toBe("failed to open /x: Permission denied");
    expect(memory.open.size).toBe(0);
  });
});

describe("a board image reduced to fit", () => {
  const reducedBoard = () => subject({}, { width: 40, height: 30, reducedToPercent: 14 });
  const told = "alert The board was exported at 14% of its size: it is too large for one image.";

  it.each([
    ["png", (host: ExportServices) => exportImage("png", ALL_EXPORT_OPTIONS, reducedBoard(), host)],
    ["report", (host: ExportServices) => exportReport(ALL_EXPORT_OPTIONS, reducedBoard(), host)],
  ] as const)("tells the user after the %s is written", async (_name, run) => {
    const { host, memory, events } = services();
    host.alert.mockImplementation((message) => void events.push(`alert ${message}`, `saved ${memory.saved.size}`));
    await run(host);
    expect(events).toEqual(["save dialog", told, "saved 1"]);
  });

  it("tells nothing when the save is cancelled or the write fails", async () => {
    const cancelled = services(null);
    await exportImage("png", ALL_EXPORT_OPTIONS, reducedBoard(), cancelled.host);
    const failing = services();
    failing.memory.files.save = async () => Promise.reject("disk full");
    await expect(exportImage("png", ALL_EXPORT_OPTIONS, reducedBoard(), failing.host)).rejects.toBe("disk full");
    expect([...cancelled.host.alert.mock.calls, ...failing.host.alert.mock.calls]).toEqual([]);
  });
});

describe("exportReport", () => {
  it("draws the board image, asks for a -report.pdf path and writes the report of the whole board", async () => {
    const { host, memory, steps } = services("/r.pdf");
    const board = subject();
    await exportReport({ ...ALL_EXPORT_OPTIONS, includeTags: false }, board, host);
    expect(board.rendered.map((options) => [options.format, options.scale, options.padding])).toEqual([["png", 2, 60]]);
    expect(host.askSavePath).toHaveBeenCalledWith("/home/u/Downloads/Case-report.pdf", "PDF", "pdf");
    expect(host.reportPdf.mock.calls[0][0]).toEqual({
      projectName: "Case",
      projectDescription: "About",
      canvasImage: "board",
      canvasWidth: 40,
      canvasHeight: 30,
      nodes: [aNode(1, 1)],
      relationships: [aRelationship(5, 1, 1)],
      includeNotes: true,
      includeTags: false,
    });
    const saved = memory.saved.get("/r.pdf")!;
    expect(text(saved.subarray(0, 11))).toBe("%PDF-report");
    expect(await zlibRows(saved.subarray(11), 40, 3)).toEqual(new Uint8Array(rgbOf(boardPixels(40, 30))));
    expect([...new Set(steps.map((step) => step.step))]).toEqual(["image", "pages", "file"]);
    expect(memory.open.size).toBe(0);
  });

  it.each([[{ project: null }], [{ board: null }]])("alerts \"Canvas is not ready yet.\" without a project or stage", async (fields) => {
    const { host } = services();
    await exportReport(ALL_EXPORT_OPTIONS, subject(fields), host);
    expect(host.alert).toHaveBeenCalledWith("Canvas is not ready yet.");
    expect(host.reportPdf).not.toHaveBeenCalled();
  });

  it("builds nothing when the save dialog is cancelled", async () => {
    const { host, memory } = services(null);
    await exportReport(ALL_EXPORT_OPTIONS, subject(), host);
    expect(host.reportPdf).not.toHaveBeenCalled();
    expect(memory.saved.size).toBe(0);
    expect(memory.open.size).toBe(0);
  });
});
