import { describe, expect, it } from "vitest";
import { cardInArea, drawnArea, needsNewDrawnArea, pointsInArea } from "./culling";

const screen = { left: 0, top: 0, width: 1000, height: 500 };

describe("culling", () => {
  const drawn = drawnArea(screen);

  it("keeps a quarter screen of margin on every side", () => {
    expect(drawn).toEqual({ left: -250, top: -250, width: 1500, height: 1000 });
  });

  it.each([
    [{ posX: 100, posY: 100 }, true],
    [{ posX: -449, posY: 0 }, true],
    [{ posX: -451, posY: 0 }, false],
    [{ posX: 0, posY: 751 }, false],
  ])("card %o drawn: %s", (card, drawnCard) => {
    expect(cardInArea(drawn, card)).toBe(drawnCard);
  });

  it("draws an arrow that crosses the area between two cards outside it", () => {
    expect(pointsInArea(screen, [{ x: -5000, y: 200 }, { x: 0, y: 200 }, { x: 5000, y: 200 }])).toBe(true);
    expect(pointsInArea(screen, [{ x: -5000, y: 900 }, { x: 5000, y: 900 }])).toBe(false);
  });

  it("renews the drawn area after half a margin of movement or a zoom", () => {
    expect(needsNewDrawnArea(drawn, { ...screen, left: 100 })).toBe(false);
    expect(needsNewDrawnArea(drawn, { ...screen, left: 150 })).toBe(true);
    expect(needsNewDrawnArea(drawn, { ...screen, width: 1100, height: 550 })).toBe(true);
  });
});
