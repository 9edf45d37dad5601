import { describe, expect, it } from "vitest";
import { shadowBox, shadowImageScale, shadowMargin } from "./cardShadow";

describe("card shadow images", () => {
  // An export draws at its scale exactly; the screen's zoom times the pixel ratio lands on the
  // nearest step, never more than a sixteenth of a doubling away.
  it.each([1, 2, 4, 0.5])("makes the image at the drawing's own scale %s", (scale) => {
    expect(shadowImageScale(scale)).toBe(scale);
  });

  it.each([0.1, 0.3, 0.7, 1.05, 1.5, 2.9, 3, 6])("makes the image for scale %s at a step close to it", (scale) => {
    const made = shadowImageScale(scale);
    expect(Math.abs(Math.log2(made / scale))).toBeLessThanOrEqual(1 / 16 + 1e-9);
    // Nearby zooms share an image.
    expect(shadowImageScale(scale * 1.001)).toBe(made);
  });

  it.each([
    [8, 4],
    [20, 6],
    [25, 4],
  ])("reaches far enough for a blur of %s offset by %s: the canvas's blur fades within 1.5 blurs", (blur, offsetY) => {
    const look = { width: 200, height: 80, cornerRadius: 14, blur, colour: "rgba(0,0,0,0.5)", offsetY };
    const margin = shadowMargin(look);
    expect(margin).toBeGreaterThanOrEqual(1.5 * blur + offsetY);
    expect(shadowBox(look)).toEqual({ x: -margin, y: -margin, width: 200 + 2 * margin, height: 80 + 2 * margin });
  });
});
