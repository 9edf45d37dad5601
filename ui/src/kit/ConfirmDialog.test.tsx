import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";
import { joinClasses } from "./joinClasses";
import { deferred } from "../testing/records";

afterEach(cleanup);

describe("confirmation dialog", () => {
  it("reads Processing... while confirming, then closes on success", async () => {
    const answer = deferred<void>();
    const onOpenChange = vi.fn();
    render(
      <ConfirmDialog open onOpenChange={onOpenChange} title="Remove nodes" onConfirm={() => answer.promise} confirmText="Remove" />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    const busy = screen.getByRole("button", { name: "Processing..." }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    answer.resolve();
    await vi.waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
  });

  it("stays open and usable when confirming fails", async () => {
    const onOpenChange = vi.fn();
    render(<ConfirmDialog open onOpenChange={onOpenChange} title="Delete" onConfirm={() => Promise.reject("nope")} />);
    fireEvent.click(screen.getByRole("button", { name: "Confirm" }));
    const button = (await screen.findByRole("button", { name: "Confirm" })) as HTMLButtonElement;
    expect(button.disabled).toBe(false);
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it("gives the destructive confirm button red colours in place of the primary ones", () => {
    render(<ConfirmDialog open onOpenChange={() => {}} title="Remove" onConfirm={() => {}} variant="destructive" />);
    const classes = screen.getByRole("button", { name: "Confirm" }).className.split(" ");
    expect(classes).toContain("bg-[#dc2626]");
    expect(classes).not.toContain("bg-[var(--accent-primary)]");
  });
});

describe("joining classes", () => {
  it.each([
    [["px-4 h-10", "px-2"], "h-10 px-2"],
    [["a", false, null, "", ["b", { c: true, d: false }]], "a b c"],
    [["bg-[var(--accent-primary)] hover:bg-[var(--accent-hover)]", "bg-[#dc2626] hover:bg-[#b91c1c]"], "bg-[#dc2626] hover:bg-[#b91c1c]"],
  ])("%j gives %j", (parts, joined) => {
    expect(joinClasses(...parts)).toBe(joined);
  });
});
