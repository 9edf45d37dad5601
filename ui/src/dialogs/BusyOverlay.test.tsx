import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { BusyOverlay, progressPercent } from "./BusyOverlay";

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
});
