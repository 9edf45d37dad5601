import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { aNode } from "../../testing/records";
import { RenameBox } from "./RenameBox";

const card = aNode(7, 1, { posX: 100, posY: 50, fileName: "a.txt" });
const view = { zoom: 0.5, pan: { x: 20, y: 30 }, gridVisible: true };

function open() {
  const onCommit = vi.fn();
  const onClose = vi.fn();
  render(<RenameBox node={card} initialText="a.txt" liveView={() => view} onCommit={onCommit} onClose={onClose} />);
  return { onCommit, onClose, box: screen.getByRole("textbox", { name: "Card name" }) as HTMLInputElement };
}

afterEach(cleanup);

describe("RenameBox", () => {
  it("opens focused over the card, 10 px right and 30 px down of its corner", () => {
    const { box } = open();
    expect(document.activeElement).toBe(box);
    expect([box.style.left, box.style.top]).toEqual(["80px", "85px"]);
  });

  it("commits the trimmed text once when Enter is followed by the loss of the focus", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { box, onCommit, onClose } = open();
    fireEvent.change(box, { target: { value: "  Lease  " } });
    fireEvent.keyDown(box, { key: "Enter" });
    fireEvent.blur(box);
    fireEvent.pointerDown(document.body);
    expect(onCommit).toHaveBeenCalledTimes(1);
    expect(onCommit).toHaveBeenCalledWith(card, "Lease");
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(console.log).toHaveBeenCalledWith("[canvas] rename enter", { id: 7, name: "Lease" });
  });

  it.each([
    ["Escape", (box: HTMLInputElement) => fireEvent.keyDown(box, { key: "Escape" }), "Changed"],
    ["Enter on a blank text", (box: HTMLInputElement) => fireEvent.keyDown(box, { key: "Enter" }), "   "],
    ["leaving a blank text", (box: HTMLInputElement) => fireEvent.blur(box), ""],
  ])("%s closes without renaming", (_name, end, text) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { box, onCommit, onClose } = open();
    fireEvent.change(box, { target: { value: text } });
    end(box);
    expect(onCommit).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("commits an unchanged name on a press outside, and keeps its keys from the page", () => {
    const { box, onCommit } = open();
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    fireEvent.keyDown(box, { key: "a", ctrlKey: true });
    window.removeEventListener("keydown", pageKeys);
    expect(pageKeys).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    expect(onCommit).toHaveBeenCalledWith(card, "a.txt");
  });
});
