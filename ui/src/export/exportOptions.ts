// What an export shows, and how the dialog's choices become the board's rendering options.

/** The export dialog's choices; all on each time it opens. */
export interface ExportOptions {
  labels: boolean;
  icons: boolean;
  privilege: boolean;
  critical: boolean;
  includeNotes: boolean;
  includeTags: boolean;
}

export const ALL_EXPORT_OPTIONS: Readonly<ExportOptions> = Object.freeze({
  labels: true,
  icons: true,
  privilege: true,
  critical: true,
  includeNotes: true,
  includeTags: true,
});

export type ImageFormat = "png" | "svg" | "pdf";
export type ExportMode = "canvas" | "report";

/** How the board renders itself into an image. */
export interface CanvasExportOptions {
  format: "png" | "svg";
  includeGrid: boolean;
  includeIcons: boolean;
  includeLabels: boolean;
  includePrivilege: boolean;
  includeCriticalScores: boolean;
  /** pixels around the board's box; 40 when absent */
  padding?: number;
  /** image pixels per board unit; 2 when absent */
  scale?: number;
}

/**
 * The rendered board's size in pixels; its pixels went, band by band, to the receiver that the
 * rendering was given.
 */
export interface CanvasImage {
  width: number;
  height: number;
  /** the image's scale in percent of the scale asked for, when the board was too large for it */
  reducedToPercent?: number;
}

export const EXPORT_PADDING = 60;

/** The rendering of a board image in `format`; the PDF holds a PNG at the PNG's scale. */
export function imageRenderOptions(format: ImageFormat, options: ExportOptions): CanvasExportOptions {
  return {
    format: format === "svg" ? "svg" : "png",
    includeGrid: false,
    includeIcons: options.icons,
    includeLabels: options.labels,
    includePrivilege: options.privilege,
    includeCriticalScores: options.critical,
    scale: format === "svg" ? 1 : 2,
    padding: EXPORT_PADDING,
  };
}

/** The rendering of the board image on the report's "Canvas" page. */
export function reportRenderOptions(options: ExportOptions): CanvasExportOptions {
  return imageRenderOptions("pdf", options);
}
