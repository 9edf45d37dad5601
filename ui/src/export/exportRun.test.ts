import { describe, expect, it, vi } from "vitest";
import { aNode, aProject, aRelationship } from "../testing/records";
import { ALL_EXPORT_OPTIONS, type CanvasExportOptions } from "./exportOptions";
import { exportImage, exportReport, type ExportServices, type ExportSubject } from "./exportRun";
import type { ReportInput } from "./reportLayout";

const PNG = "data:image/png;base64,iVBORw0KGgo=";

function services(savePath: string | null = "/home/u/Downloads/out") {
  return {
    downloadPath: vi.fn(async (name: string) => `/home/u/Downloads/${name}`),
    askSavePath: vi.fn(async () => savePath),
    writeTextFile: vi.fn(async () => null),
    writeBase64File: vi.fn(async () => null),
    imagePdf: vi.fn(async () => "JVBERi0="),
    reportPdf: vi.fn(async (_input: ReportInput) => "JVBERi0xLjM="),
    alert: vi.fn(),
  } satisfies ExportServices;
}

function subject(fields: Partial<ExportSubject> = {}): ExportSubject & { rendered: CanvasExportOptions[] } {
  const rendered: CanvasExportOptions[] = [];
  return {
    rendered,
    project: aProject(1, { name: "Case", description: "About" }),
    board: {
      exportCanvas: async (options) => {
        rendered.push(options);
        return { dataUrl: options.format === "svg" ? "<svg/>" : PNG, width: 520, height: 280 };
      },
    },
    nodes: () => [aNode(1, 1)],
    relationships: () => [aRelationship(5, 1, 1)],
    ...fields,
  };
}

describe("exportImage", () => {
  it.each([
    ["png", "PNG", "/out.png", { base64: "iVBORw0KGgo=" }],
    ["pdf", "PDF", "/out.pdf", { base64: "JVBERi0=" }],
    ["svg", "SVG", "/out.svg", { text: "<svg/>" }],
  ] as const)("saves a %s through the save dialog with the filter %s", async (format, filter, chosen, written) => {
    const host = services(chosen);
    const board = subject();
    await exportImage(format, ALL_EXPORT_OPTIONS, board, host);
    expect(board.rendered.map((options) => [options.format, options.scale])).toEqual([[format === "svg" ? "svg" : "png", format === "svg" ? 1 : 2]]);
    expect(host.downloadPath).toHaveBeenCalledWith(`Case.${format}`);
    expect(host.askSavePath).toHaveBeenCalledWith(`/home/u/Downloads/Case.${format}`, filter, format);
    if ("text" in written) {
      expect(host.writeTextFile).toHaveBeenCalledWith(chosen, written.text);
      expect(host.writeBase64File).not.toHaveBeenCalled();
    } else {
      expect(host.writeBase64File).toHaveBeenCalledWith(chosen, written.base64);
      expect(host.writeTextFile).not.toHaveBeenCalled();
    }
    expect(host.alert).not.toHaveBeenCalled();
  });

  it("suggests a name whose slashes became underscores, and \"canvas\" for an empty name", async () => {
    const host = services();
    await exportImage("png", ALL_EXPORT_OPTIONS, subject({ project: aProject(1, { name: "2024/05 Smith" }) }), host);
    await exportImage("svg", ALL_EXPORT_OPTIONS, subject({ project: aProject(1, { name: "" }) }), host);
    expect(host.downloadPath.mock.calls).toEqual([["2024_05 Smith.png"], ["canvas.svg"]]);
  });

  it("writes nothing when the save dialog is cancelled", async () => {
    const host = services(null);
    await exportImage("png", ALL_EXPORT_OPTIONS, subject(), host);
    expect(host.writeBase64File).not.toHaveBeenCalled();
    expect(host.writeTextFile).not.toHaveBeenCalled();
    expect(host.alert).not.toHaveBeenCalled();
  });

  it.each([
    ["no project", { project: null }, "No project selected."],
    ["no stage", { board: null }, "Canvas is not ready yet."],
  ])("with %s alerts and renders nothing", async (_name, fields, message) => {
    const host = services();
    await exportImage("png", ALL_EXPORT_OPTIONS, subject(fields), host);
    expect(host.alert).toHaveBeenCalledWith(message);
    expect(host.askSavePath).not.toHaveBeenCalled();
  });

  it("passes on a failed write", async () => {
    const host = services();
    host.writeBase64File.mockRejectedValueOnce("failed to open /x: Permission denied");
    await expect(exportImage("png", ALL_EXPORT_OPTIONS, subject(), host)).rejects.toBe("failed to open /x: Permission denied");
  });
});

describe("a board image reduced to fit", () => {
  const reducedBoard = () =>
    subject({ board: { exportCanvas: async () => ({ dataUrl: PNG, width: 32000, height: 400, reducedToPercent: 14 }) } });
  const told = "The board was exported at 14% of its size: it is too large for one image.";

  it.each([
    ["png", (host: ReturnType<typeof services>) => exportImage("png", ALL_EXPORT_OPTIONS, reducedBoard(), host)],
    ["report", (host: ReturnType<typeof services>) => exportReport(ALL_EXPORT_OPTIONS, reducedBoard(), host)],
  ] as const)("tells the user after the %s is written", async (_name, run) => {
    const host = services();
    host.alert.mockImplementation(() => expect(host.writeBase64File).toHaveBeenCalled());
    await run(host);
    expect(host.alert.mock.calls).toEqual([[told]]);
  });

  it("tells nothing when the save is cancelled or the write fails", async () => {
    const cancelled = services(null);
    await exportImage("png", ALL_EXPORT_OPTIONS, reducedBoard(), cancelled);
    const failing = services();
    failing.writeBase64File.mockRejectedValueOnce("disk full");
    await expect(exportImage("png", ALL_EXPORT_OPTIONS, reducedBoard(), failing)).rejects.toBe("disk full");
    expect([...cancelled.alert.mock.calls, ...failing.alert.mock.calls]).toEqual([]);
  });
});

describe("exportReport", () => {
  it("renders the PNG, asks for a -report.pdf path and writes the report of the whole board", async () => {
    const host = services("/r.pdf");
    const board = subject();
    await exportReport({ ...ALL_EXPORT_OPTIONS, includeTags: false }, board, host);
    expect(board.rendered.map((options) => [options.format, options.scale, options.padding])).toEqual([["png", 2, 60]]);
    expect(host.askSavePath).toHaveBeenCalledWith("/home/u/Downloads/Case-report.pdf", "PDF", "pdf");
    expect(host.reportPdf).toHaveBeenCalledWith({
      projectName: "Case",
      projectDescription: "About",
      canvasImage: PNG,
      canvasWidth: 520,
      canvasHeight: 280,
      nodes: [aNode(1, 1)],
      relationships: [aRelationship(5, 1, 1)],
      includeNotes: true,
      includeTags: false,
    });
    expect(host.writeBase64File).toHaveBeenCalledWith("/r.pdf", "JVBERi0xLjM=");
  });

  it("hands the rendering's pixels on to the report when the board kept them", async () => {
    const host = services("/r.pdf");
    const pixels = { width: 1, height: 1, data: new Uint8ClampedArray(4) } as ImageData;
    const board = subject({ board: { exportCanvas: async () => ({ dataUrl: PNG, width: 1, height: 1, pixels }) } });
    await exportReport(ALL_EXPORT_OPTIONS, board, host);
    expect(host.reportPdf.mock.calls[0][0]).toMatchObject({ canvasImage: PNG, canvasPixels: pixels });
  });

  it.each([[{ project: null }], [{ board: null }]])("alerts \"Canvas is not ready yet.\" without a project or stage", async (fields) => {
    const host = services();
    await exportReport(ALL_EXPORT_OPTIONS, subject(fields), host);
    expect(host.alert).toHaveBeenCalledWith("Canvas is not ready yet.");
    expect(host.reportPdf).not.toHaveBeenCalled();
  });

  it("builds nothing when the save dialog is cancelled", async () => {
    const host = services(null);
    await exportReport(ALL_EXPORT_OPTIONS, subject(), host);
    expect(host.reportPdf).not.toHaveBeenCalled();
    expect(host.writeBase64File).not.toHaveBeenCalled();
  });
});
