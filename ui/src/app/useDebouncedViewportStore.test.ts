import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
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
