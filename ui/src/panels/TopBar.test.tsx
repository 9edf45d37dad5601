import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "../actions";
import { provideOperations } from "../actions/registry";
import { TooltipProvider } from "../kit";
import { useUndoStore } from "../stores/undoStore";
import { fakeOperations } from "../testing/fakeOperations";
import { StatusBar } from "./StatusBar";
import { TopBar, type TopBarProps } from "./TopBar";

let fake: ReturnType<typeof fakeOperations>;

beforeEach(() => {
  useUndoStore.getState().clear();
  fake = fakeOperations();
  provideOperations(() => fake.operations);
});

afterEach(() => {
  cleanup();
  provideOperations(() => null);
});

const showTopBar = (props: TopBarProps = {}) =>
  render(
    <TooltipProvider>
      <TopBar {...props} />
    </TooltipProvider>,
  );

function openMenu(title: string) {
  fireEvent.keyDown(screen.getByRole("button", { name: title }), { key: "Enter" });
  return screen.getByRole("menu");
}

describe("TopBar menus", () => {
  it("draws Undo and Redo disabled with nothing in the history, with their hints", () => {
    showTopBar();
    const menu = openMenu("Edit");
    const undo = within(menu).getByRole("menuitem", { name: /Undo/ });
    expect(undo.textContent).toBe("UndoCtrlZ");
    expect(undo.hasAttribute("data-disabled")).toBe(true);
    expect(within(menu).getByRole("menuitem", { name: /Redo/ }).textContent).toBe("RedoCtrlShiftZ");
  });

  it("runs an enabled item's action once and ticks the check items from the root's state", () => {
    useUndoStore.setState({ canUndo: true });
    fake.state.snapToGrid = true;
    fake.state.alignmentGuides = false;
    showTopBar();
    fireEvent.click(within(openMenu("Edit")).getByRole("menuitem", { name: /Undo/ }));
    expect(fake.operations.onUndo).toHaveBeenCalledTimes(1);
    const view = openMenu("View");
    expect(within(view).getByRole("menuitemcheckbox", { name: /Snap to Grid/ }).getAttribute("aria-checked")).toBe("true");
    expect(within(view).getByRole("menuitemcheckbox", { name: /Alignment Guides/ }).getAttribute("aria-checked")).toBe(
      "false",
    );
  });

  it("shows Ctrl+Alt+R for the PDF report and Ctrl+Alt+P for the privilege shield", () => {
    showTopBar();
    expect(within(openMenu("File")).getByRole("menuitem", { name: /PDF Report/ }).textContent).toBe("PDF ReportCtrlAltR");
    cleanup();
    showTopBar();
    const view = openMenu("View");
    expect(within(view).getByRole("menuitem", { name: /Privilege/ }).textContent).toBe("Toggle Privilege ShieldCtrlAltP");
  });
});

describe("TopBar search", () => {
  it("reports edits and Enter, and offers the clear button only while the box holds text", () => {
    const onSearchChange = vi.fn();
    const onSearchSubmit = vi.fn();
    const { rerender } = showTopBar({ searchValue: "", onSearchChange, onSearchSubmit });
    const box = screen.getByPlaceholderText("Search");
    expect(box.id).toBe("search-input");
    expect(screen.queryByRole("button", { name: "Clear search" })).toBeNull();
    fireEvent.change(box, { target: { value: "a" } });
    expect(onSearchChange).toHaveBeenCalledWith("a");
    fireEvent.keyDown(box, { key: "Enter" });
    expect(onSearchSubmit).toHaveBeenCalledTimes(1);
    rerender(
      <TooltipProvider>
        <TopBar searchValue="a" onSearchChange={onSearchChange} onSearchSubmit={onSearchSubmit} />
      </TooltipProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(onSearchChange).toHaveBeenLastCalledWith("");
    expect(document.activeElement).toBe(box);
  });

  it.each([
    [{ searchStatusMessage: "No matches found" }, "No matches found", false],
    [{ currentMatchIndex: 2, totalMatches: 7 }, "2 of 7", true],
    [{ totalMatches: 0 }, null, false],
    [{}, null, false],
  ] as [TopBarProps, string | null, boolean][])("status %j", (props, text, chevrons) => {
    showTopBar(props);
    expect(screen.queryByTestId("search-status")?.textContent ?? null).toBe(text);
    expect(screen.queryByRole("button", { name: "Next match" }) !== null).toBe(chevrons);
  });

  it.each([
    [{}, false],
    [{ excludedFileTypes: new Set(["PDF"]) }, true],
    [{ filterConnected: false }, true],
    [{ filterOrphaned: false }, true],
  ] as [TopBarProps, boolean][])("the filter button shows a set filter: %j", (props, filtering) => {
    showTopBar(props);
    const button = screen.getByRole("button", { name: "Filter options" });
    expect(button.getAttribute("data-filtering") === "true").toBe(filtering);
  });
});

describe("StatusBar", () => {
  it("shows the counts with plural words, and the selection and last action only when there are any", () => {
    const { rerender } = render(<StatusBar nodeCount={1} relationshipCount={1} onOpenPreferences={() => {}} />);
    expect(screen.getByTestId("status-counts").textContent).toBe("1 nodes, 1 relationships");
    expect(screen.queryByTestId("status-selected")).toBeNull();
    expect(screen.queryByTestId("status-last-action")).toBeNull();
    const onOpenPreferences = vi.fn();
    rerender(
      <StatusBar nodeCount={4} relationshipCount={0} selectedCount={2} lastAction="Undone: Nodes added" onOpenPreferences={onOpenPreferences} />,
    );
    expect(screen.getByTestId("status-selected").textContent).toBe("2 selected");
    expect(screen.getByTestId("status-last-action").textContent).toBe("Undone: Nodes added");
    fireEvent.click(screen.getByRole("button", { name: "⚙️ Preferences" }));
    expect(onOpenPreferences).toHaveBeenCalledTimes(1);
  });
});
