// The thin adapter between the report layout and the PDF writer, and the one-page image PDF. The
// writer is a large module, loaded the first time an export needs it rather than with the page.
import type { jsPDF as JsPdf } from "jspdf";
import { imagePdfPage } from "./imagePdfPage";
import {
  addPlaceholderImage,
  placeholderImage,
  registerPlaceholderImages,
  type PlaceholderImage,
  type PlaceholderStreams,
} from "./pdfImage";
import { compressPageAhead, forgetPagesAhead, registerPageStreams } from "./pageStreams";
import { A4_HEIGHT, A4_WIDTH, reportPages, type ReportBox, type ReportInput, type ReportPage, type WrapText } from "./reportLayout";
import type { ExportStep } from "./exportProgress";
import { splicedPdf, type DocumentPiece } from "./splicedPdf";
import type { StagedImage } from "./stagedImage";
import { fitsStandardFont } from "./standardFontEncoding";
import { addUnicodeFont } from "./unicodeFont";

type PdfWriterModule = typeof import("jspdf");

let loading: Promise<PdfWriterModule> | null = null;

export function loadPdfWriter(): Promise<PdfWriterModule> {
  loading ??= import("jspdf").then(
    (writer) => {
      registerPlaceholderImages(writer.jsPDF as unknown as { API: Record<string, unknown> });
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

function drawBox(doc: JsPdf, box: ReportBox, font: string, images: ReadonlyMap<string, PlaceholderImage>) {
  switch (box.kind) {
    case "text":
      doc.setFont(font, box.weight);
      doc.setFontSize(box.size);
      doc.text(box.text, box.x, box.y, box.lineHeightFactor ? { lineHeightFactor: box.lineHeightFactor } : undefined);
      return;
    case "image":
      addPlaceholderImage(doc, images.get(box.image)!, box.x, box.y, box.width, box.height);
      return;
    case "rule":
      doc.setDrawColor(box.grey);
      doc.setLineWidth(box.lineWidth);
      doc.line(box.x1, box.y1, box.x2, box.y2);
      return;
  }
}

/**
 * Called at each step of the report's work, between pages: it may give the window back before
 * the work goes on.
 */
export type ReportCheckpoint = (step: ExportStep) => Promise<void>;

const noCheckpoint: ReportCheckpoint = async () => {};

async function drawPages(
  doc: JsPdf,
  pages: readonly ReportPage[],
  font: string,
  images: ReadonlyMap<string, PlaceholderImage>,
  checkpoint: ReportCheckpoint,
) {
  for (const [index, page] of pages.entries()) {
    await checkpoint({ step: "pages", page: index + 1, pages: pages.length });
    if (index > 0) doc.addPage([A4_WIDTH, A4_HEIGHT], "portrait");
    for (const box of page.boxes) drawBox(doc, box, font, images);
    compressPageAhead(doc, index + 1);
  }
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
 * its text, else in the Unicode font, which the document then embeds. The board image of the
 * "Canvas" page is `image`, kept by the host; `streams` receives its placeholders. `checkpoint` is
 * called between pages, as the work goes on; each drawn page is compressed at once (see
 * `pageStreams`).
 */
export async function buildReportPdf(
  input: ReportInput,
  image: StagedImage,
  streams: PlaceholderStreams,
  checkpoint: ReportCheckpoint = noCheckpoint,
): Promise<JsPdf> {
  const { jsPDF } = await loadPdfWriter();
  const doc = new jsPDF({ unit: "pt", format: "a4", orientation: "portrait", compress: true });
  const { font, pages } = await layoutPages(doc, input, checkpoint);
  const images = new Map([[input.canvasImage, placeholderImage(image, streams)]]);
  await drawPages(doc, pages, font, images, checkpoint);
  return doc;
}

/** The pieces of the report's file (see `buildReportPdf`). */
export async function reportPdfPieces(input: ReportInput, image: StagedImage, checkpoint: ReportCheckpoint = noCheckpoint): Promise<DocumentPiece[]> {
  try {
    const streams: PlaceholderStreams = new Map();
    const doc = await buildReportPdf(input, image, streams, checkpoint);
    await checkpoint({ step: "file" });
    return splicedPdf(doc.output(), streams);
  } finally {
    forgetPagesAhead();
  }
}

/** The pieces of a PDF of one page that holds `image`, 24 points from each edge (see `imagePdfPage`). */
export async function imagePdfPieces(image: StagedImage): Promise<DocumentPiece[]> {
  const { jsPDF } = await loadPdfWriter();
  const page = imagePdfPage(image.width, image.height);
  const doc = new jsPDF({ unit: "pt", format: [page.width, page.height], orientation: page.orientation, compress: true });
  const streams: PlaceholderStreams = new Map();
  addPlaceholderImage(doc, placeholderImage(image, streams), page.imageX, page.imageY, page.imageWidth, page.imageHeight);
  return splicedPdf(doc.output(), streams);
}
