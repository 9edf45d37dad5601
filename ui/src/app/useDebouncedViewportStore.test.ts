import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { finishPendingSaves } from "../shared/pendingSaves";
import { aProject } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import type { Id, Viewport } from "../types";
import { useDebouncedViewportStore } from "./useDebouncedViewportStore";

let bridge: FakeBridge;
beforeEach(() => {
  vi.useFakeTimers();
  resetDataStores();
  bridge = installFakeBridge();
  bridge.handle("update_project_viewport", (args) => aProject((args.payload as { id: number }).id));
  vi.spyOn(console, "debug").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  bridge.uninstall();
  vi.restoreAllMocks();
});

const view = (zoom: number): Viewport => ({ zoom, pan: { x: 1, y: 2 }, gridVisible: true });

it("stores only the last view of a burst, one second after it, for the project it was made in", async () => {
  const stored = { current: new Map<Id, Viewport>() };
  const { result } = renderHook(() => useDebouncedViewportStore(stored));
  for (let i = 1; i <= 10; i++) {
    result.current(7, view(i));
    await vi.advanceTimersByTimeAsync(300);
  }
  expect(bridge.callsOf("update_project_viewport")).toEqual([]);
  await vi.advanceTimersByTimeAsync(699);
  expect(bridge.callsOf("update_project_viewport")).toEqual([]);
  await vi.advanceTimersByTimeAsync(1);
  expect(bridge.callsOf("update_project_viewport")).toEqual([
    { payload: { id: 7, zoom: 10, panX: 1, panY: 2, gridVisible: true } },
  ]);
  expect(stored.current.get(7)).toEqual(view(10));
});

it("stores a waiting view at once when the page's saves are finished, and only once", async () => {
  const stored = { current: new Map<Id, Viewport>() };
  const { result, unmount } = renderHook(() => useDebouncedViewportStore(stored));
  await finishPendingSaves();
  expect(bridge.callsOf("update_project_viewport")).toEqual([]);

  result.current(3, view(2));
  await vi.advanceTimersByTimeAsync(200);
  result.current(3, view(2.5));
  await finishPendingSaves();
  expect(bridge.callsOf("update_project_viewport")).toEqual([
    { payload: { id: 3, zoom: 2.5, panX: 1, panY: 2, gridVisible: true } },
  ]);
  expect(stored.current.get(3)).toEqual(view(2.5));
  await vi.advanceTimersByTimeAsync(2000);
  expect(bridge.callsOf("update_project_viewport")).toHaveLength(1);

  // Gone with the root: nothing of it is finished any more.
  result.current(3, view(1));
  unmount();
  await finishPendingSaves();
  await vi.advanceTimersByTimeAsync(2000);
  expect(bridge.callsOf("update_project_viewport")).toHaveLength(1);
});

it("waits for a view store already on its way", async () => {
  let answer!: () => void;
  bridge.handle(
    "update_project_viewport",
    (args) => new Promise((resolve) => (answer = () => resolve(aProject((args.payload as { id: number }).id)))),
  );
  const stored = { current: new Map<Id, Viewport>() };
  const { result } = renderHook(() => useDebouncedViewportStore(stored));
  result.current(4, view(1.5));
  await vi.advanceTimersByTimeAsync(1000);
  expect(bridge.callsOf("update_project_viewport")).toHaveLength(1);
  let done = false;
  const finishing = finishPendingSaves().then(() => (done = true));
  await vi.advanceTimersByTimeAsync(0);
  expect(done).toBe(false);
  answer();
  await finishing;
  expect(bridge.callsOf("update_project_viewport")).toHaveLength(1);
});
