// The image and report exports from the rendered board to the written file, with the host's
// services passed in. The board is drawn band by band into export files of the host before the
// save dialog; once a path is chosen the host puts the file together there.
import type { Node, Project, Relationship } from "../types";
import { reducedImageMessage } from "./canvasLimits";
import type { EncoderPool } from "./encoding/encoderPool";
import { suggestedFileName } from "./exportFileName";
import {
  imageRenderOptions,
  reportRenderOptions,
  type CanvasExportOptions,
  type CanvasImage,
  type ExportOptions,
  type ImageFormat,
} from "./exportOptions";
import type { ExportStep } from "./exportProgress";
import type { ReportInput } from "./reportLayout";
import type { DocumentPiece } from "./splicedPdf";
import { stagedDocument } from "./stagedDocument";
import type { StagedFiles } from "./stagedFiles";
import { stagedImageWriter, type StagedImage, type StagedImageWriter } from "./stagedImage";
import type { BandReceiver } from "./stageImage";
import { svgPieces } from "./svgDocument";

/** The name the board image goes by in the report's layout. */
const REPORT_IMAGE = "board";

export interface ExportServices {
  downloadPath(fileName: string): Promise<string>;
  askSavePath(defaultPath: string, filterName: string, extension: string): Promise<string | null>;
  files: StagedFiles;
  /** workers for one export's image; closed when it ends */
  encoders(): EncoderPool;
  /** the pieces of the one-page PDF holding the image */
  imagePdf(image: StagedImage): Promise<DocumentPiece[]>;
  /** the pieces of the report, its steps told to `checkpoint` */
  reportPdf(input: ReportInput, image: StagedImage, checkpoint: (step: ExportStep) => Promise<void>): Promise<DocumentPiece[]>;
  /** called at each step of the work; may give the window back before it goes on */
  checkpoint(step: ExportStep): Promise<void>;
  alert(message: string): void;
}

export interface ExportSubject {
  project: Project | null;
  board: { exportCanvas(options: CanvasExportOptions, receive: BandReceiver): Promise<CanvasImage> } | null;
  /** the board's cards and arrows as they are when the report is written */
  nodes(): readonly Node[];
  relationships(): readonly Relationship[];
}

/** Once the file is written: a board too large for one image was drawn smaller, and the user is told so. */
function tellWhenReduced(image: CanvasImage, services: ExportServices) {
  if (image.reducedToPercent !== undefined) services.alert(reducedImageMessage(image.reducedToPercent));
}

/**
 * Draws the board into export files, as a PNG or as a PDF's samples, and runs `use` with them; the
 * files and the workers are let go however it ends.
 */
async function withStagedImage(
  encoding: "png" | "pdf",
  board: NonNullable<ExportSubject["board"]>,
  options: CanvasExportOptions,
  services: ExportServices,
  use: (image: CanvasImage, staged: StagedImage) => Promise<void>,
) {
  const pool = services.encoders();
  let writer: StagedImageWriter | null = null;
  try {
    let drawing: ExportStep = { step: "image", rowsDone: 0, rows: 1 };
    const image = await board.exportCanvas(options, {
      async receive(band) {
        writer ??= stagedImageWriter(encoding, band.width, band.height, services.files, pool);
        await writer.receive(band);
        drawing = { step: "image", rowsDone: band.top + band.pixels.height, rows: band.height };
        await services.checkpoint(drawing);
      },
      pause: () => services.checkpoint(drawing),
    });
    if (!writer) throw new Error("the board was rendered into no image");
    const staged = await (writer as StagedImageWriter).finish();
    pool.close();
    await use(image, staged);
  } finally {
    pool.close();
    await (writer as StagedImageWriter | null)?.discard();
  }
}

/** Puts `pieces` together in an export file of the host and saves it at `path`. */
async function saveDocument(pieces: readonly DocumentPiece[], path: string, services: ExportServices) {
  const between = () => services.checkpoint({ step: "file" });
  const file = await stagedDocument(pieces, services.files, between);
  try {
    await services.files.save(file, path);
  } finally {
    await services.files.discard(file).catch(() => {});
  }
}

/** Exports the board as a PNG, an SVG or a one-page PDF. */
export async function exportImage(
  format: ImageFormat,
  options: ExportOptions,
  subject: ExportSubject,
  services: ExportServices,
): Promise<void> {
  const { project, board } = subject;
  if (!project) {
    services.alert("No project selected.");
    return;
  }
  if (!board) {
    services.alert("Canvas is not ready yet.");
    return;
  }
  const encoding = format === "pdf" ? "pdf" : "png";
  await withStagedImage(encoding, board, imageRenderOptions(format, options), services, async (image, staged) => {
    const defaultPath = await services.downloadPath(suggestedFileName(project.name, `.${format}`));
    const path = await services.askSavePath(defaultPath, format.toUpperCase(), format);
    if (!path) return;
    await services.checkpoint({ step: "file" });
    if (staged.encoding === "png" && format === "png") await services.files.save(staged.png.file, path);
    else if (staged.encoding === "png") await saveDocument(svgPieces(staged.png, image.width, image.height), path, services);
    else await saveDocument(await services.imagePdf(staged), path, services);
    tellWhenReduced(image, services);
  });
}

/** Exports the multi-page PDF report of the board. */
export async function exportReport(options: ExportOptions, subject: ExportSubject, services: ExportServices): Promise<void> {
  const { project, board } = subject;
  if (!project || !board) {
    services.alert("Canvas is not ready yet.");
    return;
  }
  await withStagedImage("pdf", board, reportRenderOptions(options), services, async (image, staged) => {
    const defaultPath = await services.downloadPath(suggestedFileName(project.name, "-report.pdf"));
    const path = await services.askSavePath(defaultPath, "PDF", "pdf");
    if (!path) return;
    const input: ReportInput = {
      projectName: project.name,
      projectDescription: project.description,
      canvasImage: REPORT_IMAGE,
      canvasWidth: image.width,
      canvasHeight: image.height,
      nodes: subject.nodes(),
      relationships: subject.relationships(),
      includeNotes: options.includeNotes,
      includeTags: options.includeTags,
    };
    await saveDocument(await services.reportPdf(input, staged, services.checkpoint), path, services);
    tellWhenReduced(image, services);
  });
}
