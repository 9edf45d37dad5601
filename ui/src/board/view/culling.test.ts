import { describe, expect, it } from "vitest";
import { cardInArea, drawnArea, needsRedraw, pointsInArea } from "./culling";

const screen = { left: 0, top: 0, width: 1000, height: 500 };

describe("culling", () => {
  it("puts a card width beyond every edge into the scene, for shadows, heads and labels", () => {
    expect(drawnArea(screen)).toEqual({ left: -200, top: -200, width: 1400, height: 900 });
  });

  it.each([
    [{ posX: 100, posY: 100 }, true],
    [{ posX: -399, posY: 0 }, true],
    [{ posX: -401, posY: 0 }, false],
    [{ posX: 0, posY: 701 }, false],
  ])("card %o drawn: %s", (card, drawnCard) => {
    expect(cardInArea(drawnArea(screen), card)).toBe(drawnCard);
  });

  it("draws an arrow that crosses the area between two cards outside it", () => {
    expect(pointsInArea(screen, [{ x: -5000, y: 200 }, { x: 0, y: 200 }, { x: 5000, y: 200 }])).toBe(true);
    expect(pointsInArea(screen, [{ x: -5000, y: 900 }, { x: 5000, y: 900 }])).toBe(false);
  });

  it.each([
    ["the same view", screen, false],
    ["a pan of 150 px", { ...screen, left: -150 }, false],
    ["a pan of 151 px", { ...screen, left: -151 }, true],
    ["a pan downwards of 160 px", { ...screen, top: 160 }, true],
    ["a zoom out by 1.2 about the centre", { left: -100, top: -50, width: 1200, height: 600 }, false],
    ["a zoom out by 1.5 about the centre", { left: -250, top: -125, width: 1500, height: 750 }, true],
    ["a zoom in by 1.2", { left: 83, top: 42, width: 833, height: 417 }, false],
    ["a zoom in by 1.3", { left: 115, top: 58, width: 769, height: 385 }, true],
  ])("a drawing moved by %s is renewed: %s", (_name, seen, renewed) => {
    expect(needsRedraw(screen, seen)).toBe(renewed);
  });
});
