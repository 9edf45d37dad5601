import { describe, expect, it } from "vitest";
import { cardStyle } from "../cards/cardStyle";
import { plainArrowLook, plainCardLook, runsOf } from "./plainScene";

describe("plain scene", () => {
  it("groups consecutive items of one look into runs, keeping the order", () => {
    const items = ["a1", "a2", "b1", "a3", "a4", "a5"];
    const runs = runsOf(items, (item) => ({ colour: item[0] }));
    expect(runs.map((run) => [run.look.colour, run.items])).toEqual([
      ["a", ["a1", "a2"]],
      ["b", ["b1"]],
      ["a", ["a3", "a4", "a5"]],
    ]);
    expect(runsOf([], () => ({}))).toEqual([]);
  });

  const state = { selected: false, hovered: false, dropTarget: false, focused: false, dimmed: false, missing: false };

  it("gives a plain card the colours of its full card", () => {
    expect(plainCardLook(cardStyle(state))).toEqual({
      opacity: 1,
      bodyFill: "#ffffff",
      bodyStroke: "#38bdf8",
      bodyStrokeWidth: 1.5,
      headerFill: "#e0f2fe",
    });
    const missing = plainCardLook(cardStyle({ ...state, missing: true, dimmed: true }));
    expect(missing.headerFill).toBe("#fee2e2");
    expect(missing.opacity).toBeCloseTo(0.35 * 0.85);
    expect(plainCardLook(cardStyle({ ...state, criticalColour: "#ff0000" })).headerFill).toBe("#ff0000");
  });

  it("gives a plain arrow the colour, width and opacity of its full arrow", () => {
    expect(plainArrowLook(2, false, false)).toEqual({ opacity: 1, colour: "#94a3b8", width: 2 });
    expect(plainArrowLook(2, true, true)).toEqual({ opacity: 0.35, colour: "#3b82f6", width: 3 });
  });
});
