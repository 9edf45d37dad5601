import { describe, expect, it } from "vitest";
import { aRelationship } from "../../testing/records";
import type { Relationship } from "../../types";
import { otherEndName, relationshipTypeText, splitRelationships } from "./nodeRelationships";

const arrow = (id: number, sourceId: number, targetId: number, fields: Partial<Relationship> = {}) =>
  aRelationship(id, sourceId, targetId, 1, fields);

describe("splitRelationships", () => {
  it("lists incoming and outgoing arrows in their order, ignoring others", () => {
    const list = [arrow(1, 5, 7), arrow(2, 7, 8), arrow(3, 8, 9), arrow(4, 6, 7), arrow(5, 7, 5, { bidirectional: true })];
    const { incoming, outgoing } = splitRelationships(7, list);
    expect(incoming.map((row) => [row.relationship.id, row.otherId])).toEqual([
      [1, 5],
      [4, 6],
    ]);
    expect(outgoing.map((row) => [row.relationship.id, row.otherId])).toEqual([
      [2, 8],
      [5, 5],
    ]);
  });

  it("lists an arrow from the card to itself once, as incoming", () => {
    const { incoming, outgoing } = splitRelationships(3, [arrow(1, 3, 3)]);
    expect(incoming.map((row) => row.otherId)).toEqual([3]);
    expect(outgoing).toEqual([]);
  });
});

describe("row texts", () => {
  it("names the other card by display name, file name, else Unknown", () => {
    expect(otherEndName({ displayName: "Memo", fileName: "m.txt" })).toBe("Memo");
    expect(otherEndName({ displayName: "", fileName: "m.txt" })).toBe("m.txt");
    expect(otherEndName({ displayName: null, fileName: "" })).toBe("Unknown");
    expect(otherEndName(undefined)).toBe("Unknown");
  });

  it("writes an empty label as unnamed", () => {
    expect(relationshipTypeText({ type: "" })).toBe("unnamed");
    expect(relationshipTypeText({ type: "cites" })).toBe("cites");
  });
});
