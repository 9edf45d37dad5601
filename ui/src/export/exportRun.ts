// The image and report exports from the rendered board to the written file, with the host's
// services passed in.
import type { Node, Project, Relationship } from "../types";
import { reducedImageMessage } from "./canvasLimits";
import { dataUrlBase64 } from "./dataUrl";
import { suggestedFileName } from "./exportFileName";
import {
  imageRenderOptions,
  reportRenderOptions,
  type CanvasExportOptions,
  type CanvasImage,
  type ExportOptions,
  type ImageFormat,
} from "./exportOptions";
import type { ReportInput } from "./reportLayout";

export interface ExportServices {
  downloadPath(fileName: string): Promise<string>;
  askSavePath(defaultPath: string, filterName: string, extension: string): Promise<string | null>;
  writeTextFile(path: string, contents: string): Promise<unknown>;
  writeBase64File(path: string, base64: string): Promise<unknown>;
  /** the one-page PDF holding a PNG image, as Base64 */
  imagePdf(image: CanvasImage): Promise<string>;
  /** the report, as Base64 */
  reportPdf(input: ReportInput): Promise<string>;
  alert(message: string): void;
}

export interface ExportSubject {
  project: Project | null;
  board: { exportCanvas(options: CanvasExportOptions): Promise<CanvasImage> } | null;
  /** the board's cards and arrows as they are when the report is written */
  nodes(): readonly Node[];
  relationships(): readonly Relationship[];
}

/** Once the file is written: a board too large for one image was drawn smaller, and the user is told so. */
function tellWhenReduced(image: CanvasImage, services: ExportServices) {
  if (image.reducedToPercent !== undefined) services.alert(reducedImageMessage(image.reducedToPercent));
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
  const image = await board.exportCanvas(imageRenderOptions(format, options));
  const defaultPath = await services.downloadPath(suggestedFileName(project.name, `.${format}`));
  const path = await services.askSavePath(defaultPath, format.toUpperCase(), format);
  if (!path) return;
  if (format === "svg") await services.writeTextFile(path, image.dataUrl);
  else if (format === "pdf") await services.writeBase64File(path, await services.imagePdf(image));
  else await services.writeBase64File(path, dataUrlBase64(image.dataUrl));
  tellWhenReduced(image, services);
}

/** Exports the multi-page PDF report of the board. */
export async function exportReport(options: ExportOptions, subject: ExportSubject, services: ExportServices): Promise<void> {
  const { project, board } = subject;
  if (!project || !board) {
    services.alert("Canvas is not ready yet.");
    return;
  }
  const image = await board.exportCanvas(reportRenderOptions(options));
  const defaultPath = await services.downloadPath(suggestedFileName(project.name, "-report.pdf"));
  const path = await services.askSavePath(defaultPath, "PDF", "pdf");
  if (!path) return;
  const report = await services.reportPdf({
    projectName: project.name,
    projectDescription: project.description,
    canvasImage: image.dataUrl,
    canvasWidth: image.width,
    canvasHeight: image.height,
    ...(image.pixels ? { canvasPixels: image.pixels } : {}),
    nodes: subject.nodes(),
    relationships: subject.relationships(),
    includeNotes: options.includeNotes,
    includeTags: options.includeTags,
  });
  await services.writeBase64File(path, report);
  tellWhenReduced(image, services);
}
