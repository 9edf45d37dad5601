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
}

/**
 * The one page of a board-image PDF: the image at one point per pixel with 24 points on every side,
 * landscape unless the image is taller than wide. A side beyond the writer's limit is cut to it
 * and the image runs past that edge.
 */
export function imagePdfPage(imageWidth: number, imageHeight: number): ImagePdfPage {
  return {
    width: Math.min(imageWidth + 2 * IMAGE_PDF_MARGIN, MAX_PDF_PAGE_SIDE),
    height: Math.min(imageHeight + 2 * IMAGE_PDF_MARGIN, MAX_PDF_PAGE_SIDE),
    orientation: imageWidth >= imageHeight ? "landscape" : "portrait",
    imageX: IMAGE_PDF_MARGIN,
    imageY: IMAGE_PDF_MARGIN,
  };
}
