import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useProcessingStore } from "../stores/processingStore";
import { BusyOverlay, progressPercent } from "./BusyOverlay";

afterEach(() => {
  cleanup();
  useProcessingStore.setState({ running: null, overlay: null, progress: null });
});

describe("busy overlay", () => {
  it.each([
    [{ done: 0, total: 0 }, 0],
    [{ done: 0, total: 200 }, 0],
    [{ done: 12, total: 200 }, 6],
    [{ done: 199, total: 200 }, 99],
    [{ done: 200, total: 200 }, 100],
    [{ done: 250, total: 200 }, 100],
  ])("counts %j as %i percent", (progress, percent) => {
    expect(progressPercent(progress)).toBe(percent);
  });

  it("shows how far the work is only while progress is known", () => {
    const { rerender } = render(<BusyOverlay kind="import" />);
    expect(screen.getByRole("alertdialog", { name: "Importing project…" })).toBeTruthy();
    expect(screen.queryByRole("progressbar")).toBeNull();
    rerender(<BusyOverlay kind="import" progress={{ done: 50, total: 200 }} />);
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("25");
    expect(screen.getByText("25%")).toBeTruthy();
  });

  it("follows the running job's progress and its words, and forgets them when the job ends", () => {
    const job = useProcessingStore.getState().begin()!;
    job.show("export");
    render(<BusyOverlay kind="export" />);
    expect(screen.queryByRole("progressbar")).toBeNull();
    act(() => job.progress({ done: 120, total: 1000, detail: "Page 120 of 2,203" }));
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("12");
    expect(screen.getByText("Page 120 of 2,203")).toBeTruthy();
    act(() => job.end());
    expect(useProcessingStore.getState().progress).toBeNull();
  });

  it("shows the progress it is given before the job's own", () => {
    const job = useProcessingStore.getState().begin()!;
    job.progress({ done: 1, total: 2, detail: "the job's" });
    render(<BusyOverlay kind="import" progress={{ done: 3, total: 4 }} />);
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("75");
    expect(screen.queryByText("the job's")).toBeNull();
    job.end();
  });
});
