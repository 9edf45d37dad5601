// The report's texts made drawable: the embedded font's writer ends a text at the first character
// that has no glyph (a tab, any control character), so nothing of the kind reaches either font.

// C0 controls other than the line break, DEL and the C1 controls.
const CONTROL = /[\u0000-\u0009\u000B-\u001F\u007F-\u009F]/g;

/**
 * `text` as the report draws it: a tab becomes a space, a carriage return (alone or before a line
 * feed) a line break, and every other control character is left out; line breaks stay.
 */
export function reportText(text: string): string {
  return text
    .replace(/\r\n?/g, "\n")
    .replace(/\t/g, " ")
    .replace(CONTROL, "");
}
