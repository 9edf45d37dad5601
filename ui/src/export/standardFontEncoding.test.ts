import { describe, expect, it } from "vitest";
import { fitsStandardFont } from "./standardFontEncoding";

describe("fitsStandardFont", () => {
  it.each([
    ["plain ASCII with line breaks and tabs", "Memo\n\tdraft.txt", true],
    ["Western European letters", "Müller, Françoise; Ærø; ß; ÿ", true],
    ["the Western extras: dashes, quotes, euro, Œ, Š, Ž, trade mark", "— – “x” ‘y’ „z“ € … • Œœ Šš Žž Ÿ ™ ‰ ƒ ˆ ˜ † ‡ ‹ ›", true],
    ["the report's empty value", "—", true],
    ["Polish Ł", "Łódź", false],
    ["Greek Ω", "Ω", false],
    ["a mathematical sign", "a ≠ b", false],
    ["a check mark", "done ✓", false],
    ["Cyrillic", "Москва", false],
    ["a C1 control, which the encoding would show as €", "\u0080", false],
    ["an emoji beyond the first plane", "😀", false],
    ["Chinese", "文件", false],
  ])("%s: %s", (_name, text, fits) => {
    expect(fitsStandardFont(text)).toBe(fits);
  });
});
