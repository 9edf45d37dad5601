import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ExportDialog, type ExportDialogProps } from "./ExportDialog";
import { ALL_EXPORT_OPTIONS } from "./exportOptions";

afterEach(cleanup);

function props(fields: Partial<ExportDialogProps> = {}): ExportDialogProps {
  return { open: true, format: "png", mode: "canvas", isProcessing: false, onOpenChange: vi.fn(), onConfirm: vi.fn(), ...fields };
}

const checkbox = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

describe("export dialog", () => {
  it.each([
    ["png", "canvas", "Export as PNG", "Choose what to include in the export."],
    ["svg", "canvas", "Export as SVG", "Choose what to include in the export."],
    ["pdf", "canvas", "Export as PDF", "Choose what to include in the export."],
    ["pdf", "report", "Export PDF Report", "Choose what to include in the report and canvas."],
  ] as const)("%s in mode %s is titled %j", (format, mode, title, description) => {
    render(<ExportDialog {...props({ format, mode })} />);
    expect(screen.getByRole("heading", { name: title })).toBeTruthy();
    expect(screen.getByText(description)).toBeTruthy();
    expect(screen.queryByText("Report content") !== null).toBe(mode === "report");
  });

  it("draws nothing without a format", () => {
    render(<ExportDialog {...props({ format: null })} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("confirms with the options as ticked, and starts again with everything ticked when opened again", () => {
    const onConfirm = vi.fn();
    const { rerender } = render(<ExportDialog {...props({ mode: "report", format: "pdf", onConfirm })} />);
    fireEvent.click(checkbox("Critical path scores"));
    fireEvent.click(checkbox("Include tags (report)"));
    fireEvent.click(screen.getByRole("button", { name: "Export" }));
    expect(onConfirm).toHaveBeenCalledWith({ ...ALL_EXPORT_OPTIONS, critical: false, includeTags: false });

    rerender(<ExportDialog {...props({ open: false, mode: "report", format: "pdf", onConfirm })} />);
    rerender(<ExportDialog {...props({ mode: "report", format: "pdf", onConfirm })} />);
    expect(checkbox("Critical path scores").checked).toBe(true);
    expect(checkbox("Include tags (report)").checked).toBe(true);

    fireEvent.click(checkbox("File/Folder icons"));
    rerender(<ExportDialog {...props({ format: "svg", onConfirm })} />);
    expect(checkbox("File/Folder icons").checked).toBe(true);
  });

  it("asks to close on Cancel", () => {
    const onOpenChange = vi.fn();
    render(<ExportDialog {...props({ onOpenChange })} />);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it("while processing shows \"Preparing export…\", disables everything and reads \"Working…\"", () => {
    render(<ExportDialog {...props({ isProcessing: true })} />);
    expect(screen.getByText("Preparing export…")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Working…" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(true);
    expect(checkbox("Relationship labels").disabled).toBe(true);
  });
});
