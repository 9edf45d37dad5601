import { describe, expect, it } from "vitest";
import { type DownloadEvent, NO_DOWNLOAD, countDownloadEvent, updateStatusLine } from "./downloadProgress";

const count = (...messages: DownloadEvent[]) => messages.reduce(countDownloadEvent, NO_DOWNLOAD);

describe("download progress", () => {
  it("shows 25% after a million of four million announced bytes", () => {
    const counters = count(
      { event: "Started", data: { contentLength: 4_000_000 } },
      { event: "Progress", data: { chunkLength: 600_000 } },
      { event: "Progress", data: { chunkLength: 400_000 } },
    );
    expect(counters.received).toBe(1_000_000);
    expect(updateStatusLine("downloading", counters.percent, null)).toBe("Downloading… 25%");
  });

  it("shows no percentage when no length was announced, or a length of 0", () => {
    for (const contentLength of [undefined, null, 0]) {
      const counters = count(
        { event: "Started", data: { contentLength } },
        { event: "Progress", data: { chunkLength: 10 } },
        { event: "Finished" },
      );
      expect(counters.percent).toBeNull();
      expect(updateStatusLine("downloading", counters.percent, null)).toBe("");
    }
  });

  it("rounds to a whole number", () => {
    const counters = count({ event: "Started", data: { contentLength: 3 } }, { event: "Progress", data: { chunkLength: 2 } });
    expect(updateStatusLine("downloading", counters.percent, null)).toBe("Downloading… 67%");
  });

  it("has one line per state", () => {
    expect(updateStatusLine("upToDate", null, null)).toBe("You’re up to date.");
    expect(updateStatusLine("updated", 100, null)).toBe("Update installed. Restarting…");
    expect(updateStatusLine("error", null, "bad signature")).toBe("Update failed: bad signature");
    expect(updateStatusLine("idle", null, null)).toBe("");
    expect(updateStatusLine("checking", null, null)).toBe("");
  });
});
