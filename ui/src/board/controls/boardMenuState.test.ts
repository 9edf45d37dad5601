import { describe, expect, it } from "vitest";
import { menuPlacement } from "./boardMenuState";

const container = { width: 600, height: 400 };
const menu = { width: 180, height: 300 };

describe("menuPlacement", () => {
  it.each([
    ["fits at the pointer", 100, 50, { left: 100, top: 50 }],
    ["moved up from the bottom edge", 100, 250, { left: 100, top: 100 }],
    ["moved left from the right edge", 500, 50, { left: 420, top: 50 }],
    ["moved up and left in the corner", 590, 390, { left: 420, top: 100 }],
  ])("%s", (_name, x, y, expected) => {
    expect(menuPlacement(x, y, menu, container)).toEqual(expected);
  });

  it("keeps the top-left corner inside a container smaller than the menu", () => {
    expect(menuPlacement(50, 50, menu, { width: 100, height: 100 })).toEqual({ left: 0, top: 0 });
  });
});
