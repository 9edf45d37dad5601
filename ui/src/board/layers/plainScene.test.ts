import { describe, expect, it } from "vitest";
import { cardStyle } from "../cards/cardStyle";
import { plainArrowLook, plainArrowsBox, plainCardLook, plainCardsBox, runsOf } from "./plainScene";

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

  // A drawing of part of the board draws the shape only where its box reaches: the box must hold
  // every card and curve with its stroke, wherever on the board they lie.
  it("reports the box its cards and arrows cover, strokes included", () => {
    const thin = plainCardLook(cardStyle(state));
    const thick = plainCardLook(cardStyle({ ...state, selected: true }));
    const cards = [
      { look: thin, items: [{ x: 5000, y: 7000 }, { x: -300, y: 9000 }] },
      { look: thick, items: [{ x: 100, y: 12000 }] },
    ];
    expect(plainCardsBox(cards, 200, 80)).toEqual({ x: -301.5, y: 6998.5, width: 5503, height: 5083 });
    expect(plainCardsBox([], 200, 80)).toEqual({ x: 0, y: 0, width: 0, height: 0 });

    const curve = { start: { x: 10, y: 4000 }, c1: { x: 60, y: 3900 }, mid: { x: 100, y: 4100 }, c2: { x: 140, y: 4300 }, end: { x: 200, y: 4200 } };
    const arrows = [{ look: plainArrowLook(2, false, false), items: [curve] }];
    const width = plainArrowLook(2, false, false).width;
    expect(plainArrowsBox(arrows)).toEqual({ x: 10 - width / 2, y: 3900 - width / 2, width: 190 + width, height: 400 + width });
    expect(plainArrowsBox([])).toEqual({ x: 0, y: 0, width: 0, height: 0 });
  });
});
