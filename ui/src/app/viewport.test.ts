import { describe, expect, it } from "vitest";
import { viewportFromProject, windowPointToBoard, zoomedIn, zoomedOut } from "./viewport";

describe("live view", () => {
  it("reads a project's stored view and falls back to the defaults", () => {
    expect(viewportFromProject({ zoom: 1.5, pan: { x: 10, y: -4 }, gridVisible: false })).toEqual({
      zoom: 1.5,
      pan: { x: 10, y: -4 },
      gridVisible: false,
    });
    expect(viewportFromProject({})).toEqual({ zoom: 0.7, pan: { x: 0, y: 0 }, gridVisible: true });
    expect(viewportFromProject(null)).toEqual({ zoom: 0.7, pan: { x: 0, y: 0 }, gridVisible: true });
  });

  it("zooms by 1.1 within 0.1 and 3", () => {
    let view = { zoom: 0.7, pan: { x: 5, y: 6 }, gridVisible: true };
    for (let i = 0; i < 10; i++) view = zoomedIn(view);
    expect(view.zoom).toBeCloseTo(0.7 * 1.1 ** 10);
    for (let i = 0; i < 10; i++) view = zoomedIn(view);
    expect(view.zoom).toBe(3);
    expect(view.pan).toEqual({ x: 5, y: 6 });
    expect(zoomedIn({ ...view, zoom: 1 }).zoom).toBeCloseTo(1.1);
    expect(zoomedOut({ ...view, zoom: 0.105 }).zoom).toBe(0.1);
  });

  it("turns a native drop point into a board point", () => {
    // 150 % display: (412, 300) physical is (274.67, 200) in the page; frame at (300, 80).
    const view = { zoom: 0.5, pan: { x: 20, y: 10 }, gridVisible: true };
    const point = windowPointToBoard({ x: 900, y: 300 }, 1.5, { left: 300, top: 80 }, view);
    expect(point.x).toBeCloseTo((600 - 300 - 20) / 0.5);
    expect(point.y).toBeCloseTo((200 - 80 - 10) / 0.5);
  });
});
