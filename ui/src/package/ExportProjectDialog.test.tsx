import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ExportProjectDialog } from "./ExportProjectDialog";

afterEach(cleanup);

describe("export project dialog", () => {
  it("includes everything at each opening and passes what the rows say", () => {
    const onConfirm = vi.fn();
    const { rerender } = render(<ExportProjectDialog open isProcessing={false} onOpenChange={() => {}} onConfirm={onConfirm} />);
    fireEvent.click(screen.getByText("Tags"));
    fireEvent.click(screen.getByRole("button", { name: "Export Project" }));
    expect(onConfirm).toHaveBeenLastCalledWith({ includeLabels: true, includeTags: false, includeNotes: true });

    rerender(<ExportProjectDialog open={false} isProcessing={false} onOpenChange={() => {}} onConfirm={onConfirm} />);
    rerender(<ExportProjectDialog open isProcessing={false} onOpenChange={() => {}} onConfirm={onConfirm} />);
    fireEvent.click(screen.getByRole("button", { name: "Export Project" }));
    expect(onConfirm).toHaveBeenLastCalledWith({ includeLabels: true, includeTags: true, includeNotes: true });
  });

  it("holds everything still while the export is prepared", () => {
    render(<ExportProjectDialog open isProcessing onOpenChange={() => {}} onConfirm={() => {}} />);
    expect(screen.getByText("Preparing export…")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Working…" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getAllByRole("checkbox").every((box) => (box as HTMLInputElement).disabled)).toBe(true);
  });
});
