// How the inspector writes a card's size, times and kind.
import type { Node } from "../../types";

const NONE = "—";
const UNITS = ["KB", "MB", "GB", "TB"] as const;

/** "512 B" below one KB; otherwise one decimal in the largest unit (up to TB) that keeps it at least 1. */
export function formatFileSize(bytes: number | null | undefined): string {
  if (bytes == null) return NONE;
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${UNITS[unit]}`;
}

const DATE_TIME: Intl.DateTimeFormatOptions = {
  month: "short",
  day: "numeric",
  year: "numeric",
  hour: "numeric",
  minute: "2-digit",
};

/** A time in ms since the epoch in the user's locale; "—" for none or 0. */
export function formatDateTime(ms: number | null | undefined, locale?: string): string {
  if (ms == null || ms === 0) return NONE;
  return new Date(ms).toLocaleString(locale, DATE_TIME);
}

const EMOJI_BY_TYPE: Readonly<Record<string, string>> = {
  FOLDER: "📁",
  PNG: "🖼️",
  JPG: "🖼️",
  JPEG: "🖼️",
  SVG: "🖼️",
  GIF: "🖼️",
  PDF: "📕",
  MD: "📝",
  TXT: "📝",
};

/** The picture that stands for a card's kind of file. */
export function fileTypeEmoji(node: Pick<Node, "fileType">): string {
  return EMOJI_BY_TYPE[(node.fileType ?? "").toUpperCase()] ?? "📄";
}

/** A card's type for the metadata rows. */
export function fileTypeText(node: Pick<Node, "fileType">): string {
  return node.fileType ? node.fileType : NONE;
}
