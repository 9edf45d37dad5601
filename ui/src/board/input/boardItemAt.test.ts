import { describe, expect, it } from "vitest";
import { boardItemOfShapeId } from "./boardItemAt";

describe("boardItemOfShapeId", () => {
  it.each([
    ["card-12", { kind: "card", id: 12 }],
    ["arrow-7", { kind: "arrow", id: 7 }],
    // the selected arrow's curve handle lies on the arrow's middle and stands for it
    ["handle-7", { kind: "arrow", id: 7 }],
    ["", null],
    ["shield-3", null],
    ["card-", null],
    ["card-3x", null],
  ])("%j", (shapeId, expected) => {
    expect(boardItemOfShapeId(shapeId)).toEqual(expected);
  });
});
