import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TimelineDialog } from "./TimelineDialog";
import { TreeDialog } from "./TreeDialog";

afterEach(cleanup);

const pressed = () => screen.getAllByRole("button", { pressed: true }).map((button) => button.textContent);
const sortBy = () => document.getElementById("sort-by") as HTMLSelectElement;

describe("generated view dialogs", () => {
  it("sends the timeline's choices, stays open, and starts afresh at the next opening", () => {
    const onGenerate = vi.fn();
    const onOpenChange = vi.fn();
    const { rerender } = render(<TimelineDialog open onOpenChange={onOpenChange} onGenerate={onGenerate} />);
    expect([sortBy().value, ...pressed()]).toEqual(["modified", "Right →"]);
    expect(screen.getAllByRole("button").map((b) => b.textContent).slice(0, 4)).toEqual(["Right →", "Left ←", "Down ↓", "Up ↑"]);
    fireEvent.change(sortBy(), { target: { value: "created" } });
    fireEvent.click(screen.getByRole("button", { name: "Up ↑" }));
    fireEvent.click(screen.getByRole("button", { name: "Generate Timeline" }));
    fireEvent.click(screen.getByRole("button", { name: "Generate Timeline" }));
    expect(onGenerate.mock.calls).toEqual([[{ sortBy: "created", direction: "up" }], [{ sortBy: "created", direction: "up" }]]);
    expect(onOpenChange).not.toHaveBeenCalled();

    rerender(<TimelineDialog open={false} onOpenChange={onOpenChange} onGenerate={onGenerate} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender(<TimelineDialog open onOpenChange={onOpenChange} onGenerate={onGenerate} />);
    expect([sortBy().value, ...pressed()]).toEqual(["modified", "Right →"]);
  });

  it("closes the tree dialog on Cancel and on a press outside its panel, not on one inside", () => {
    const onOpenChange = vi.fn();
    render(<TreeDialog open onOpenChange={onOpenChange} onGenerate={() => {}} />);
    expect(pressed()).toEqual(["Down ↓"]);
    fireEvent.mouseDown(screen.getByText("Choose the direction for the tree layout."));
    expect(onOpenChange).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    expect(onOpenChange).toHaveBeenCalledWith(false);
    onOpenChange.mockClear();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
