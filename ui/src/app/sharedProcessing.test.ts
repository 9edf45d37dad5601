// The image exports, the package export and the import share one processing job: while any runs,
// the others' menu items and keys open nothing and start nothing.
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { useProcessingStore } from "../stores/processingStore";
import { resetDataStores } from "../testing/resetStores";
import { useExport } from "./useExport";
import { useProjectPackage } from "./useProjectPackage";

let bridge: FakeBridge;
beforeEach(() => {
  resetDataStores();
  bridge = installFakeBridge();
});
afterEach(() => bridge.uninstall());

function renderFeatures() {
  return renderHook(() => ({ image: useExport({ current: null }), pack: useProjectPackage() }));
}

describe("one processing job for exports and the import", () => {
  it.each(["import", "export"] as const)("while an %s runs, no export dialog opens and no import starts", async (kind) => {
    const running = useProcessingStore.getState().begin()!;
    running.show(kind);
    const view = renderFeatures();
    act(() => {
      view.result.current.image.openExport("png");
      view.result.current.pack.operations.openExportProject();
      view.result.current.pack.operations.importProject();
    });
    await act(() => Promise.resolve());
    expect(view.result.current.image.dialog.open).toBe(false);
    expect(view.result.current.pack.exportDialog.open).toBe(false);
    expect(view.result.current.pack.exportDialog.isProcessing).toBe(true);
    // The refused import asked for no package and left the running job's overlay alone.
    expect(bridge.calls.map((call) => call.name)).toEqual([]);
    expect(useProcessingStore.getState().overlay).toBe(kind);

    act(() => running.end());
    act(() => view.result.current.pack.operations.openExportProject());
    expect(view.result.current.pack.exportDialog.open).toBe(true);
    expect(view.result.current.pack.exportDialog.isProcessing).toBe(false);
  });
});
