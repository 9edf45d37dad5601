/** The PDF writer refuses pages larger than this on either side (points). */
export const MAX_PDF_PAGE_SIDE = 14400;
/** Space around the image on the one-page PDF (points). */
export const IMAGE_PDF_MARGIN = 24;

export interface ImagePdfPage {
  width: number;
  height: number;
  orientation: "landscape" | "portrait";
  imageX: number;
  imageY: number;
  /** The image's size on the page (points). */
  imageWidth: number;
  imageHeight: number;
}

/**
 * The one page of a board-image PDF: the image at one point per pixel with 24 points on every side,
 * landscape unless the image is taller than wide. An image whose page would pass the writer's limit
 * is placed smaller, keeping its proportions and all its pixels, so the whole board stays on the
 * page instead of running past its edge.
 */
export function imagePdfPage(imageWidth: number, imageHeight: number): ImagePdfPage {
  const room = MAX_PDF_PAGE_SIDE - 2 * IMAGE_PDF_MARGIN;
  const scale = Math.min(1, room / imageWidth, room / imageHeight);
  const placedWidth = imageWidth * scale;
  const placedHeight = imageHeight * scale;
  return {
    width: placedWidth + 2 * IMAGE_PDF_MARGIN,
    height: placedHeight + 2 * IMAGE_PDF_MARGIN,
    orientation: imageWidth >= imageHeight ? "landscape" : "portrait",
    imageX: IMAGE_PDF_MARGIN,
    imageY: IMAGE_PDF_MARGIN,
    imageWidth: placedWidth,
    imageHeight: placedHeight,
  };
}
