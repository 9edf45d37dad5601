import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SearchHelpDialog } from "./SearchHelpDialog";

describe("SearchHelpDialog", () => {
  afterEach(cleanup);

  it("shows the shortforms, the precedence and the examples in order", () => {
    render(<SearchHelpDialog open onOpenChange={() => {}} />);
    const dialog = screen.getByRole("dialog", { name: "Search Help" });
    expect(screen.getByText("Use nvim-style queries to filter projects or highlight nodes/relationships.")).toBeTruthy();
    const headings = [...dialog.querySelectorAll("h3")].map((heading) => heading.textContent);
    expect(headings).toEqual(["Shortforms", "Precedence", "Examples"]);
    expect(screen.getByText("relationship:")).toBeTruthy();
    expect(screen.getByText("Filter projects (sidebar only)")).toBeTruthy();
    expect([...dialog.querySelectorAll("li")].map((item) => item.textContent)).toEqual(["Parentheses ()", "NOT / -", "AND", "OR"]);
    expect(screen.getByText("n:email OR n:call AND t:client")).toBeTruthy();
    expect(screen.getByText("Clear search via Escape or the X in the search box.")).toBeTruthy();
  });

  it("asks to close through its close button", () => {
    const onOpenChange = vi.fn();
    render(<SearchHelpDialog open onOpenChange={onOpenChange} />);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
