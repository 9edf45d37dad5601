import { describe, expect, it } from "vitest";
import { criticalColor, criticalScores, mixColours } from "./criticalPath";

const cards = (...ids: number[]) => ids.map((id) => ({ id }));
const arrow = (sourceId: number, targetId: number) => ({ sourceId, targetId });
const scoresOf = (map: Map<number, number>) => Object.fromEntries(map);

describe("criticalScores", () => {
  it.each<[string, number[], { sourceId: number; targetId: number }[], Record<number, number>]>([
    ["a triangle with a two-way arrow", [1, 2, 3], [arrow(1, 2), arrow(1, 3), arrow(2, 3)], { 1: 100, 2: 100, 3: 100 }],
    ["a star", [1, 2, 3, 4], [arrow(1, 2), arrow(1, 3), arrow(1, 4)], { 1: 100, 2: 33, 3: 33, 4: 33 }],
    ["a card without arrows beside arrows", [1, 2, 3], [arrow(1, 2)], { 1: 100, 2: 100, 3: 0 }],
    ["no arrows", [1, 2], [], { 1: 0, 2: 0 }],
    ["an arrow to itself counting twice", [1, 2], [arrow(1, 1), arrow(1, 2)], { 1: 100, 2: 33 }],
    ["arrows to cards not on the board", [1], [arrow(1, 9), arrow(8, 9)], { 1: 100 }],
    ["no cards", [], [arrow(1, 2)], {}],
  ])("%s", (_, nodes, relationships, scores) => {
    expect(scoresOf(criticalScores(cards(...nodes), relationships))).toEqual(scores);
  });

  it("rounds a half upwards exactly: 29 of 200 scores 15", () => {
    const hub = Array.from({ length: 200 }, (_, i) => arrow(1, 1000 + i));
    const nodes = [1, 2, ...hub.map((a) => a.targetId)];
    const relationships = [...hub, ...Array.from({ length: 29 }, () => arrow(2, 1000))];
    const scores = criticalScores(cards(...nodes), relationships);
    expect([scores.get(1), scores.get(2)]).toEqual([100, 15]);
  });

  it("rounds a third down and two thirds up", () => {
    const relationships = [arrow(1, 2), arrow(1, 3), arrow(1, 4), arrow(2, 3)];
    expect(scoresOf(criticalScores(cards(1, 2, 3, 4), relationships))).toEqual({ 1: 100, 2: 67, 3: 67, 4: 33 });
  });
});

describe("criticalColor", () => {
  it.each<[number, string]>([
    [0, "rgb(203, 213, 225)"],
    [25, "rgb(227, 209, 123)"],
    [33, "rgb(234, 207, 90)"],
    [50, "rgb(250, 204, 21)"],
    [75, "rgb(245, 136, 45)"],
    [100, "rgb(239, 68, 68)"],
    [-20, "rgb(203, 213, 225)"],
    [140, "rgb(239, 68, 68)"],
    [NaN, "rgb(203, 213, 225)"],
  ])("%d gives %s", (score, colour) => {
    expect(criticalColor(score)).toBe(colour);
  });

  it("reads three-digit colours and returns the first colour when one cannot be read", () => {
    expect(mixColours("#000", "#fff", 1, 2)).toBe("rgb(128, 128, 128)");
    expect(mixColours("#00g000", "#ffffff", 1, 2)).toBe("#00g000");
    expect(mixColours("#000000", "red", 1, 2)).toBe("#000000");
  });
});
