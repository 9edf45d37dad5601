// The thin adapter between the report layout and the PDF writer, and the one-page image PDF. The
// writer is a large module, loaded the first time an export needs it rather than with the page.
import type { jsPDF as JsPdf } from "jspdf";
import { imagePdfPage } from "./imagePdfPage";
import { addPreparedImage, preparePdfImage, preparePdfPixels, registerPreparedImages, type PreparedImage } from "./pdfImage";
import type { CanvasImage } from "./exportOptions";
import { layoutReport, type ReportBox, type ReportInput, type ReportLayout, type WrapText } from "./reportLayout";
import { fitsStandardFont } from "./standardFontEncoding";
import { addUnicodeFont } from "./unicodeFont";

type PdfWriterModule = typeof import("jspdf");

let loading: Promise<PdfWriterModule> | null = null;

export function loadPdfWriter(): Promise<PdfWriterModule> {
  loading ??= import("jspdf").then(
    (writer) => {
      registerPreparedImages(writer.jsPDF as unknown as { API: Record<string, unknown> });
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
const prepareImage = (dataUrl: string, pixels: ImageData | undefined) =>
  pixels ? preparePdfPixels(pixels) : preparePdfImage(dataUrl);

async function drawLayout(doc: JsPdf, layout: ReportLayout, font: string, canvasPixels: ImageData | undefined) {
  const images = new Map<string, PreparedImage>();
  for (const page of layout.pages) {
    for (const box of page.boxes) {
      if (box.kind === "image" && !images.has(box.dataUrl)) images.set(box.dataUrl, await prepareImage(box.dataUrl, canvasPixels));
    }
  }
  layout.pages.forEach((page, index) => {
    if (index > 0) doc.addPage([layout.width, layout.height], "portrait");
    for (const box of page.boxes) drawBox(doc, box, font, images);
  });
}

/** The document's bytes in Base64. */
export function pdfBase64(doc: JsPdf): string {
  const dataUri = doc.output("datauristring");
  return dataUri.slice(dataUri.indexOf(",") + 1);
}

const layoutFitsStandardFont = (layout: ReportLayout) =>
  layout.pages.every((page) => page.boxes.every((box) => box.kind !== "text" || [box.text].flat().every(fitsStandardFont)));

/**
 * The multi-page report, A4 portrait in points: in the standard Helvetica when that shows all of
 * its text, else in the Unicode font, which the document then embeds.
 */
export async function buildReportPdf(input: ReportInput): Promise<JsPdf> {
  const { jsPDF } = await loadPdfWriter();
  const doc = new jsPDF({ unit: "pt", format: "a4", orientation: "portrait", compress: true });
  const wrapIn =
    (font: string): WrapText =>
    (text, size, width) => {
      doc.setFont(font, "normal");
      doc.setFontSize(size);
      return doc.splitTextToSize(text, width) as string[];
    };
  let font = STANDARD_FONT;
  let layout = layoutReport(input, wrapIn(font));
  if (!layoutFitsStandardFont(layout)) {
    // Wrapped again: the line breaks follow the widths of the font that draws the text.
    font = await addUnicodeFont(doc);
    layout = layoutReport(input, wrapIn(font));
  }
  await drawLayout(doc, layout, font, input.canvasPixels);
  return doc;
}

/** A PDF of one page that holds the PNG `image`, 24 points from each edge (see `imagePdfPage`). */
export async function buildImagePdf(image: CanvasImage): Promise<JsPdf> {
  const { jsPDF } = await loadPdfWriter();
  const page = imagePdfPage(image.width, image.height);
  const doc = new jsPDF({ unit: "pt", format: [page.width, page.height], orientation: page.orientation, compress: true });
  addPreparedImage(doc, await prepareImage(image.dataUrl, image.pixels), page.imageX, page.imageY, page.imageWidth, page.imageHeight);
  return doc;
}
