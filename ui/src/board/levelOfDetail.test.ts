import { describe, expect, it } from "vitest";
import { boardDetail, PLAIN_BELOW_ZOOM } from "./levelOfDetail";

describe("boardDetail", () => {
  it.each([
    [3, "full"],
    [0.7, "full"],
    [PLAIN_BELOW_ZOOM, "full"],
    [PLAIN_BELOW_ZOOM - 0.001, "plain"],
    [0.1, "plain"],
    [0.05, "plain"],
  ])("zoom %s draws %s detail", (zoom, detail) => {
    expect(boardDetail(zoom)).toBe(detail);
  });

  it("draws full detail at any zoom when forced (an export)", () => {
    expect(boardDetail(0.1, true)).toBe("full");
    expect(boardDetail(2, true)).toBe("full");
  });
});
