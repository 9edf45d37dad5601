import { describe, expect, it } from "vitest";
import { exportBox, exportPlacement, placementArea } from "./canvasBounds";

describe("exportBox", () => {
  it.each([
    ["an empty board: the origin and a card's area", [], { left: 0, top: 0, right: 200, bottom: 80 }],
    ["cards right of x = 1000 still start at 0", [{ posX: 1000, posY: 10 }, { posX: 1500, posY: 300 }], { left: 0, top: 0, right: 1700, bottom: 380 }],
    ["cards above and left of the origin", [{ posX: -300, posY: -50 }], { left: -300, top: -50, right: 200, bottom: 80 }],
    ["a card inside the origin's area", [{ posX: 20, posY: 20 }], { left: 0, top: 0, right: 220, bottom: 100 }],
  ])("%s", (_name, cards, box) => {
    expect(exportBox(cards)).toEqual(box);
  });
});

describe("exportPlacement", () => {
  it.each([
    ["PNG of an empty board", 2, { scale: 2, stageX: 60, stageY: 60, width: 520, height: 280 }],
    ["SVG of an empty board", 1, { scale: 1, stageX: 60, stageY: 60, width: 320, height: 200 }],
  ])("%s", (_name, scale, placement) => {
    expect(exportPlacement(exportBox([]), 60, scale)).toEqual(placement);
  });

  it("moves a box that reaches left of and above the origin into the image", () => {
    const placement = exportPlacement({ left: -300, top: -50, right: 200, bottom: 80 }, 60, 2);
    expect(placement).toEqual({ scale: 2, stageX: 660, stageY: 160, width: 1120, height: 380 });
    expect(placementArea(placement)).toEqual({ left: -330, top: -80, width: 560, height: 190 });
  });
});
