import { describe, expect, it } from "vitest";
import { cardIndexOf, cardsInArea, cardUnderPointer } from "./cardLayout";
import type { Node } from "../../types";

const card = (id: number, posX: number, posY: number) => ({ id, posX, posY }) as Node;

describe("cards under the pointer and in an area", () => {
  const cards = [card(1, 0, 0), card(2, 100, 40), card(3, 1000, 0)];
  const index = cardIndexOf(cards);

  it.each([
    ["inside one card", { x: 50, y: 20 }, 1],
    ["where two overlap: the later one, drawn on top", { x: 150, y: 60 }, 2],
    ["in the hover zone, 20 units outside the card", { x: 1000 - 20, y: -20 }, 3],
    ["just beyond the hover zone", { x: 1000 - 21, y: 40 }, null],
    ["on the empty board", { x: 600, y: 600 }, null],
  ])("%s", (_, point, id) => {
    expect(cardUnderPointer(cards, index, point)?.id ?? null).toBe(id);
  });

  it("finds nothing with an index of another list (a stale index)", () => {
    expect(cardUnderPointer(cards.slice(0, 2), index, { x: 50, y: 20 })).toBeNull();
  });

  it("gives every card without an area, and the cards meeting it otherwise, in list order", () => {
    expect(cardsInArea(cards, index, undefined)).toEqual([0, 1, 2]);
    expect(cardsInArea(cards, index, { left: 250, top: 0, width: 800, height: 50 })).toEqual([1, 2]);
    // a stale index falls back to testing each card
    expect(cardsInArea(cards.slice(1), index, { left: 250, top: 0, width: 800, height: 50 })).toEqual([0, 1]);
  });
});
