import { describe, expect, it } from "vitest";
import type { Viewport } from "../../types";
import { ReportedViews } from "./reportedViews";

const at = (x: number, zoom = 1): Viewport => ({ zoom, pan: { x, y: 0 }, gridVisible: true });

describe("ReportedViews", () => {
  it("takes an input that repeats a recent report as its echo, and forgets that report and the ones before it", () => {
    const reported = new ReportedViews();
    reported.note(at(1), 0);
    reported.note(at(2), 10);
    reported.note(at(3), 20);
    expect(reported.takeEcho(at(2), 100)).toBe(true);
    // the report before the echo is gone, the one after it is still awaited
    expect(reported.takeEcho(at(3), 100)).toBe(true);
    expect(reported.takeEcho(at(3), 100)).toBe(false);
  });

  it.each([
    ["a view never reported", at(9), 500],
    ["a report older than a second", at(1), 1001],
    ["the same pan at another zoom", at(1, 2), 500],
  ])("takes %s as the root's own view and forgets every report", (_, input, now) => {
    const reported = new ReportedViews();
    reported.note(at(1), 0);
    reported.note(at(2), 0);
    expect(reported.takeEcho(input, now)).toBe(false);
    expect(reported.takeEcho(at(2), 0)).toBe(false);
  });

  it("keeps the last 32 reports only", () => {
    const reported = new ReportedViews();
    for (let x = 0; x < 33; x += 1) reported.note(at(x), 0);
    expect(reported.takeEcho(at(0), 0)).toBe(false);
    const again = new ReportedViews();
    for (let x = 0; x < 33; x += 1) again.note(at(x), 0);
    expect(again.takeEcho(at(1), 0)).toBe(true);
  });
});
