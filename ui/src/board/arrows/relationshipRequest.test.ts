import { describe, expect, it, vi } from "vitest";
import type { Node, Relationship } from "../../types";
import { newRelationshipArgs } from "./relationshipRequest";

const card = (id: number, posX: number, posY: number) => ({ id, posX, posY, rotation: 0 }) as Node;
const cards = [card(1, 0, 0), card(2, 400, 0)];

describe("newRelationshipArgs", () => {
  it("starts straight, with the offsets where the line meets each card", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const args = newRelationshipArgs(5, 1, 2, false, cards, [])!;
    expect(args).toMatchObject({ project_id: 5, source_id: 1, target_id: 2, type: "", bidirectional: false, control_x: 0, control_y: 0 });
    expect(args.start_dx).toBeCloseTo(100, 9);
    expect(args.end_dx).toBeCloseTo(-100, 9);
    expect(Math.abs(args.start_dy!)).toBeLessThan(1e-9);
  });

  it("refuses a duplicate and needs a project", () => {
    const debug = vi.spyOn(console, "debug").mockImplementation(() => {});
    const existing = [{ sourceId: 1, targetId: 2, bidirectional: false }] as Relationship[];
    expect(newRelationshipArgs(5, 1, 2, false, cards, existing)).toBeNull();
    expect(debug).toHaveBeenCalledWith("[app] relationship already exists, skipping create", {
      sourceId: 1,
      targetId: 2,
      bidirectional: false,
    });
    expect(newRelationshipArgs(null, 1, 2, false, cards, [])).toBeNull();
  });
});
