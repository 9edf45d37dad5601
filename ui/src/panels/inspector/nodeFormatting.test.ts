import { describe, expect, it } from "vitest";
import { fileTypeEmoji, fileTypeText, formatDateTime, formatFileSize } from "./nodeFormatting";

const KB = 1024;
const MB = KB * KB;
const TB = MB * MB;

describe("formatFileSize", () => {
  it.each([
    [null, "—"],
    [undefined, "—"],
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [MB - 1, "1024.0 KB"],
    [MB, "1.0 MB"],
    [5.25 * MB * KB, "5.3 GB"],
    [TB, "1.0 TB"],
    [1024 * TB, "1024.0 TB"],
    [3 * 1024 * 1024 * TB, "3145728.0 TB"],
  ])("%s bytes read %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe("formatDateTime", () => {
  it("gives a dash for no time and for 0", () => {
    expect(formatDateTime(null)).toBe("—");
    expect(formatDateTime(undefined)).toBe("—");
    expect(formatDateTime(0)).toBe("—");
  });

  it("writes the short month, day, year, hour and two-digit minute", () => {
    const ms = new Date(2024, 2, 5, 14, 7).getTime();
    expect(formatDateTime(ms, "en-US")).toBe("Mar 5, 2024, 2:07 PM");
  });
});

describe("fileTypeEmoji", () => {
  it.each([
    ["FOLDER", "📁"],
    ["folder", "📁"],
    ["PNG", "🖼️"],
    ["jpeg", "🖼️"],
    ["JpEg", "🖼️"],
    ["Jpg", "🖼️"],
    ["svg", "🖼️"],
    ["GIF", "🖼️"],
    ["pdf", "📕"],
    ["MD", "📝"],
    ["txt", "📝"],
    ["DOCX", "📄"],
    ["", "📄"],
    [null, "📄"],
  ])("type %s shows %s", (fileType, emoji) => {
    expect(fileTypeEmoji({ fileType })).toBe(emoji);
  });

  it("writes an empty type as a dash", () => {
    expect(fileTypeText({ fileType: "" })).toBe("—");
    expect(fileTypeText({ fileType: null })).toBe("—");
    expect(fileTypeText({ fileType: "PDF" })).toBe("PDF");
  });
});
