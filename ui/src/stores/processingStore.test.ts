import { beforeEach, describe, expect, it } from "vitest";
import { isProcessing, useProcessingStore } from "./processingStore";

const state = () => useProcessingStore.getState();

beforeEach(() => useProcessingStore.setState({ running: null, overlay: null, progress: null }));

describe("processingStore", () => {
  it("runs one job at a time; a refused second job cannot touch the first's overlay", () => {
    const first = state().begin()!;
    expect(isProcessing()).toBe(true);
    first.show("export");
    expect(state().begin()).toBeNull();
    expect(state().overlay).toBe("export");
    first.end();
    expect(isProcessing()).toBe(false);
    expect(state().overlay).toBeNull();
  });

  it("ignores a job that ended already, once the next one runs", () => {
    const first = state().begin()!;
    first.progress({ done: 1, total: 2 });
    first.end();
    expect(state().progress).toBeNull();
    const second = state().begin()!;
    second.show("import");
    first.show("export");
    first.progress({ done: 9, total: 10 });
    first.end();
    expect(state().overlay).toBe("import");
    expect(state().progress).toBeNull();
    expect(isProcessing()).toBe(true);
    second.end();
    expect(state().overlay).toBeNull();
  });

  it("counts a job as running before it shows the overlay (an import choosing its files)", () => {
    const job = state().begin()!;
    expect(state().overlay).toBeNull();
    expect(state().begin()).toBeNull();
    job.end();
    expect(state().begin()).not.toBeNull();
  });
});
