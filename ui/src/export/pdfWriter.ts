// The thin adapter between the report layout and the PDF writer, and the one-page image PDF. The
// writer is a large module, loaded the first time an export needs it rather than with the page.
import type { jsPDF as JsPdf } from "jspdf";
import { imagePdfPage } from "./imagePdfPage";
import {
  addPreparedImage,
  preparePdfImage,
  preparePdfPixels,
  registerPreparedImages,
  type PreparationProgress,
  type PreparedImage,
} from "./pdfImage";
import type { CanvasImage } from "./exportOptions";
import { compressPageAhead, forgetPagesAhead, registerPageStreams } from "./pageStreams";
import { A4_HEIGHT, A4_WIDTH, reportPages, type ReportBox, type ReportInput, type ReportPage, type WrapText } from "./reportLayout";
import type { ReportStep } from "./reportProgress";
import { fitsStandardFont } from "./standardFontEncoding";
import { addUnicodeFont } from "./unicodeFont";

type PdfWriterModule = typeof import("jspdf");

let loading: Promise<PdfWriterModule> | null = null;

export function loadPdfWriter(): Promise<PdfWriterModule> {
  loading ??= import("jspdf").then(
    (writer) => {
      registerPreparedImages(writer.jsPDF as unknown as { API: Record<string, unknown> });
      registerPageStreams(writer.jsPDF as unknown as { API: Record<string, unknown> });
      return writer;
    },
    (failure: unknown) => {
      loading = null;
      throw failure;
    },
  );
  return loading;
}

const STANDARD_FONT = "helvetica";

function drawBox(doc: JsPdf, box: ReportBox, font: string, images: ReadonlyMap<string, PreparedImage>) {
  switch (box.kind) {
    case "text":
      doc.setFont(font, box.weight);
      doc.setFontSize(box.size);
      doc.text(box.text, box.x, box.y, box.lineHeightFactor ? { lineHeightFactor: box.lineHeightFactor } : undefined);
      return;
    case "image":
      addPreparedImage(doc, images.get(box.dataUrl)!, box.x, box.y, box.width, box.height);
      return;
    case "rule":
      doc.setDrawColor(box.grey);
      doc.setLineWidth(box.lineWidth);
      doc.line(box.x1, box.y1, box.x2, box.y2);
      return;
  }
}

/** The image at `dataUrl` ready for the writer, from its pixels when the rendering kept them. */
const prepareImage = (dataUrl: string, pixels: ImageData | undefined, between?: PreparationProgress) =>
  pixels ? preparePdfPixels(pixels, between) : preparePdfImage(dataUrl, between);

/**
 * Called at each step of the report's work, between pages: it may give the window back before
 * the work goes on.
 */
export type ReportCheckpoint = (step: ReportStep) => Promise<void>;

const noCheckpoint: ReportCheckpoint = async () => {};

/** The board image of the report ready for the writer, when the canvas page shows one. */
async function prepareImages(pages: readonly ReportPage[], canvasPixels: ImageData | undefined, checkpoint: ReportCheckpoint) {
  const images = new Map<string, PreparedImage>();
  const between: PreparationProgress = (done, total) => checkpoint({ step: "image", done, total });
  for (const page of pages) {
    for (const box of page.boxes) {
      if (box.kind === "image" && !images.has(box.dataUrl)) images.set(box.dataUrl, await prepareImage(box.dataUrl, canvasPixels, between));
    }
  }
  return images;
}

async function drawPages(
  doc: JsPdf,
  pages: readonly ReportPage[],
  font: string,
  images: ReadonlyMap<string, PreparedImage>,
  checkpoint: ReportCheckpoint,
) {
  for (const [index, page] of pages.entries()) {
    await checkpoint({ step: "pages", page: index + 1, pages: pages.length });
    if (index > 0) doc.addPage([A4_WIDTH, A4_HEIGHT], "portrait");
    for (const box of page.boxes) drawBox(doc, box, font, images);
    compressPageAhead(doc, index + 1);
  }
}

/** The document's bytes in Base64. */
export function pdfBase64(doc: JsPdf): string {
  const dataUri = doc.output("datauristring");
  return dataUri.slice(dataUri.indexOf(",") + 1);
}

const pageFitsStandardFont = (page: ReportPage) =>
  page.boxes.every((box) => box.kind !== "text" || [box.text].flat().every(fitsStandardFont));

/**
 * The report's pages, wrapped in the standard Helvetica when that shows all of their text, else
 * wrapped again in the Unicode font, which the document then embeds; the first page with a text
 * beyond the standard font ends the first attempt.
 */
async function layoutPages(doc: JsPdf, input: ReportInput, checkpoint: ReportCheckpoint) {
  const wrapIn =
    (font: string): WrapText =>
    (text, size, width) => {
      doc.setFont(font, "normal");
      doc.setFontSize(size);
      return doc.splitTextToSize(text, width) as string[];
    };
  const cards = input.nodes.length;
  const layout = async (font: string, untilUnfit: boolean) => {
    const pages: ReportPage[] = [];
    for (const { page, cardsDone } of reportPages(input, wrapIn(font))) {
      if (untilUnfit && !pageFitsStandardFont(page)) return null;
      pages.push(page);
      await checkpoint({ step: "layout", cardsDone, cards });
    }
    return pages;
  };
  const standard = await layout(STANDARD_FONT, true);
  if (standard) return { font: STANDARD_FONT, pages: standard };
  // Wrapped again: the line breaks follow the widths of the font that draws the text.
  const font = await addUnicodeFont(doc);
  return { font, pages: (await layout(font, false))! };
}

/**
 * The multi-page report, A4 portrait in points: in the standard Helvetica when that shows all of
 * its text, else in the Unicode font, which the document then embeds. `checkpoint` is called
 * between pages, as the work goes on; each drawn page is compressed at once (see `pageStreams`).
 */
export async function buildReportPdf(input: ReportInput, checkpoint: ReportCheckpoint = noCheckpoint): Promise<JsPdf> {
  const { jsPDF } = await loadPdfWriter();
  const doc = new jsPDF({ unit: "pt", format: "a4", orientation: "portrait", compress: true });
  const { font, pages } = await layoutPages(doc, input, checkpoint);
  await checkpoint({ step: "image", done: 0, total: 0 });
  const images = await prepareImages(pages, input.canvasPixels, checkpoint);
  await drawPages(doc, pages, font, images, checkpoint);
  return doc;
}

/** The report's bytes in Base64 (see `buildReportPdf`). */
export async function reportPdfBase64(input: ReportInput, checkpoint: ReportCheckpoint = noCheckpoint): Promise<string> {
  try {
    const doc = await buildReportPdf(input, checkpoint);
    await checkpoint({ step: "file" });
    return pdfBase64(doc);
  } finally {
    forgetPagesAhead();
  }
}

/** A PDF of one page that holds the PNG `image`, 24 points from each edge (see `imagePdfPage`). */
export async function buildImagePdf(image: CanvasImage): Promise<JsPdf> {
  const { jsPDF } = await loadPdfWriter();
  const page = imagePdfPage(image.width, image.height);
  const doc = new jsPDF({ unit: "pt", format: [page.width, page.height], orientation: page.orientation, compress: true });
  addPreparedImage(doc, await prepareImage(image.dataUrl, image.pixels), page.imageX, page.imageY, page.imageWidth, page.imageHeight);
  return doc;
}
