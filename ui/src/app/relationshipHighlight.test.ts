import { describe, expect, it } from "vitest";
import { relationshipHighlight } from "./relationshipHighlight";

const arrow = (sourceId: number, targetId: number) => ({ sourceId, targetId }) as never;

describe("relationshipHighlight", () => {
  it("holds the selection and both ends of every arrow touching it, in either direction", () => {
    const lit = relationshipHighlight(new Set([1, 9]), [arrow(1, 2), arrow(3, 1), arrow(4, 5), arrow(2, 6)]);
    expect([...lit].sort((a, b) => a - b)).toEqual([1, 2, 3, 9]);
  });

  it("is the selection alone without arrows", () => {
    expect([...relationshipHighlight(new Set([7]), [])]).toEqual([7]);
  });
});
