import { describe, expect, it } from "vitest";
import { boardDetail, MAX_LIVE_SELECTED, PLAIN_BELOW_ZOOM, splitLiveCards } from "./levelOfDetail";

describe("boardDetail", () => {
  // The screen's zooms and an export's effective scales (2 by default, less where the image was
  // reduced to fit) follow one rule.
  it.each([
    [3, "full"],
    [2, "full"],
    [0.7, "full"],
    [0.31, "full"],
    [PLAIN_BELOW_ZOOM, "full"],
    [PLAIN_BELOW_ZOOM - 0.001, "plain"],
    [0.22, "plain"],
    [0.1, "plain"],
    [0.03, "plain"],
  ])("scale %s draws %s detail", (scale, detail) => {
    expect(boardDetail(scale)).toBe(detail);
  });
});

describe("splitLiveCards", () => {
  const cards = [1, 2, 3, 4, 5].map((id) => ({ id }));
  const ids = (list: { id: number }[]) => list.map((card) => card.id);

  it("draws in full the cards the user works with, keeping the order of both parts", () => {
    const { live, plain } = splitLiveCards(cards, {
      selectedIds: new Set([4]),
      pointerCardId: 2,
      snapTargetId: null,
      arrowSourceId: 5,
      searchFocusNodeId: null,
    });
    expect(ids(live)).toEqual([2, 4, 5]);
    expect(ids(plain)).toEqual([1, 3]);
  });

  it("draws a selection larger than the limit plain, while the card under the pointer stays in full", () => {
    const many = Array.from({ length: MAX_LIVE_SELECTED + 1 }, (_, i) => ({ id: i + 1 }));
    const { live, plain } = splitLiveCards(many, { selectedIds: new Set(many.map((card) => card.id)), pointerCardId: 7 });
    expect(ids(live)).toEqual([7]);
    expect(plain).toHaveLength(MAX_LIVE_SELECTED);
  });

  it("keeps a selection at the limit in full", () => {
    const some = Array.from({ length: MAX_LIVE_SELECTED }, (_, i) => ({ id: i + 1 }));
    expect(splitLiveCards(some, { selectedIds: new Set(some.map((card) => card.id)) }).live).toHaveLength(MAX_LIVE_SELECTED);
  });
});
