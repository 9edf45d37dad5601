// Which texts the PDF writer's standard Helvetica can show. Its text is written in the Windows
// Western encoding: one byte a character, Latin-1 from U+00A0 on, plus the few characters that
// encoding puts at 0x80..0x9F. Any other character would be written as a wrong letter.

const WESTERN_EXTRAS = new Set([
  0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017d, 0x017e, 0x0192, 0x02c6, 0x02dc, 0x2013, 0x2014, 0x2018, 0x2019,
  0x201a, 0x201c, 0x201d, 0x201e, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203a, 0x20ac, 0x2122,
]);

// Below U+007F: ASCII, whose control characters no font draws either.
const fitsCharacter = (code: number) => code < 0x7f || (code >= 0xa0 && code <= 0xff) || WESTERN_EXTRAS.has(code);

/** Whether every character of `text` is one the standard Helvetica shows. */
export function fitsStandardFont(text: string): boolean {
  for (const character of text) {
    if (!fitsCharacter(character.codePointAt(0)!)) return false;
  }
  return true;
}
