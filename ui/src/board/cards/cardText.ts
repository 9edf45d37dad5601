const NAME_LIMIT = 20;
const NAME_KEEP = 17;

const segmenter =
  typeof Intl !== "undefined" && "Segmenter" in Intl
    ? new Intl.Segmenter(undefined, { granularity: "grapheme" })
    : null;

/** User-perceived characters, so an emoji (even a joined one) counts as one. */
export function characters(text: string): string[] {
  if (segmenter) return Array.from(segmenter.segment(text), (s) => s.segment);
  return Array.from(text);
}

export function cardName(node: { displayName: string | null; fileName: string }): string {
  return node.displayName ? node.displayName : node.fileName;
}

/** Names over 20 characters keep their first 17 and end with "...". */
export function cutName(name: string): string {
  const chars = characters(name);
  return chars.length > NAME_LIMIT ? chars.slice(0, NAME_KEEP).join("") + "..." : name;
}

export function typeLabel(fileType: string | null): string {
  return fileType ? fileType : "FILE";
}

export function typeIcon(fileType: string | null): string {
  switch (fileType) {
    case "FOLDER":
      return "\u{1F4C1}";
    case "PDF":
      return "\u{1F4D5}";
    case "PNG":
    case "JPG":
    case "JPEG":
    case "SVG":
      return "\u{1F5BC}\u{FE0F}";
    case "MD":
    case "TXT":
      return "\u{1F4DD}";
    default:
      return "\u{1F4C4}";
  }
}
