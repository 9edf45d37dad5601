import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { aNode, aProject, aRelationship } from "../testing/records";
import type { Node, Project, Relationship } from "../types";
import { InspectorPanel, type InspectorPanelProps } from "./InspectorPanel";

let props: InspectorPanelProps;

function inputs(fields: Partial<InspectorPanelProps> = {}): InspectorPanelProps {
  return {
    collapsed: false,
    onToggle: vi.fn(),
    selectedNodes: [],
    allNodes: [],
    relationships: [],
    project: null,
    onRenameNode: vi.fn(() => Promise.resolve(true)),
    onOpenFile: vi.fn(),
    onRevealFile: vi.fn(),
    onSelectNode: vi.fn(),
    onUpdateNotesTags: vi.fn(() => Promise.resolve()),
    onUpdateProjectNotes: vi.fn(() => Promise.resolve()),
    criticalPathEnabled: false,
    onToggleCriticalPath: vi.fn(),
    privilegeShieldEnabled: false,
    onTogglePrivilegeShield: vi.fn(),
    highlightActive: false,
    onToggleHighlight: vi.fn(),
    ...fields,
  };
}

function show(fields: Partial<InspectorPanelProps> = {}) {
  props = inputs(fields);
  return render(<InspectorPanel {...props} />);
}

function update(view: ReturnType<typeof render>, fields: Partial<InspectorPanelProps>) {
  props = { ...props, ...fields };
  view.rerender(<InspectorPanel {...props} />);
}

const header = () => within(screen.getByRole("banner"));
const open = (title: string) => fireEvent.click(screen.getByRole("button", { name: title }));

afterEach(cleanup);

describe("InspectorPanel summary", () => {
  it("shows the count 0 and the project's cards when a project is current", () => {
    show({ project: aProject(1, { name: "Harbor case", description: "Dock leases" }) });
    expect(screen.getByText("0 nodes selected")).toBeTruthy();
    expect(screen.getByText("Common metadata only.")).toBeTruthy();
    expect(screen.getByText("Harbor case")).toBeTruthy();
    expect(screen.getByText("Dock leases")).toBeTruthy();
    expect(screen.getByPlaceholderText("Notes for this project...")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Critical Path" }).textContent).toBe("Off");
  });

  it("shows only the summary without a project", () => {
    show();
    expect(screen.getByText("0 nodes selected")).toBeTruthy();
    expect(screen.queryByText("Project")).toBeNull();
    expect(screen.queryByPlaceholderText("Notes for this project...")).toBeNull();
  });

  it("counts three selected cards in the header and the summary", () => {
    const nodes = [aNode(1, 1), aNode(2, 1), aNode(3, 1)];
    show({ selectedNodes: nodes, allNodes: nodes, project: aProject(1) });
    expect(header().getByText("3 selected")).toBeTruthy();
    expect(screen.getByText("3 nodes selected")).toBeTruthy();
  });

  it("shows the switches as the root gives them and passes their presses on", () => {
    show({ project: aProject(1), criticalPathEnabled: true });
    const critical = screen.getByRole("button", { name: "Critical Path" });
    expect(critical.textContent).toBe("On");
    fireEvent.click(screen.getByRole("button", { name: "Privilege Shield" }));
    expect(props.onTogglePrivilegeShield).toHaveBeenCalledTimes(1);
  });
});

describe("InspectorPanel card details", () => {
  it("lists a self-loop once as incoming and names unknown ends and empty labels", () => {
    const card = aNode(1, 1, { fileName: "loop.txt" });
    const relationships: Relationship[] = [aRelationship(10, 1, 1), aRelationship(11, 1, 99, 1, { type: "cites" })];
    show({ selectedNodes: [card], allNodes: [card], relationships });
    expect(header().getByText("Node details")).toBeTruthy();
    open("Relationships");
    expect(screen.getByText("Incoming (1)")).toBeTruthy();
    expect(screen.getByText("Outgoing (1)")).toBeTruthy();
    const incoming = screen.getByRole("button", { name: "← loop.txt (unnamed)" });
    fireEvent.click(incoming);
    expect(props.onSelectNode).toHaveBeenCalledWith(1);
    expect(screen.getByRole("button", { name: "→ Unknown (cites)" })).toBeTruthy();
  });

  it("reads No outgoing without outgoing arrows", () => {
    const card = aNode(1, 1);
    show({ selectedNodes: [card], allNodes: [card], relationships: [aRelationship(10, 1, 1)] });
    open("Relationships");
    expect(screen.getByText("No outgoing")).toBeTruthy();
  });

  it.each([
    [{ fileType: "FOLDER" }, "📁", "FOLDER"],
    [{ fileType: "jpeg" }, "🖼️", "jpeg"],
    [{ fileType: "", fileSize: 0, modifiedAt: 0 }, "📄", "—"],
  ] as [Partial<Node>, string, string][])("shows the metadata of %j", (fields, emoji, type) => {
    const card = aNode(1, 1, fields);
    show({ selectedNodes: [card], allNodes: [card] });
    expect(screen.getByText(emoji)).toBeTruthy();
    open("Metadata");
    const row = (label: string) => screen.getByText(label).nextElementSibling?.textContent;
    expect(row("Type")).toBe(type);
    if (fields.fileSize === 0) expect(row("Size")).toBe("0 B");
    if (fields.modifiedAt === 0) expect(row("Modified")).toBe("—");
  });

  it("renames from the name box, but not when it is emptied or left unchanged", () => {
    const card = aNode(1, 1, { fileName: "a.txt" });
    show({ selectedNodes: [card], allNodes: [card] });
    const box = screen.getByRole("textbox", { name: "Display name" });
    fireEvent.change(box, { target: { value: "   " } });
    fireEvent.blur(box);
    fireEvent.change(box, { target: { value: "a.txt" } });
    fireEvent.blur(box);
    expect(props.onRenameNode).not.toHaveBeenCalled();
    fireEvent.change(box, { target: { value: "  Lease  " } });
    fireEvent.keyDown(box, { key: "Enter" });
    fireEvent.blur(box);
    expect(props.onRenameNode).toHaveBeenCalledTimes(1);
    expect(props.onRenameNode).toHaveBeenCalledWith(card, "Lease");
  });

  it("after a failed rename, Enter tries again and leaving shows the card's name", async () => {
    const card = aNode(1, 1, { fileName: "a.txt" });
    show({ selectedNodes: [card], allNodes: [card], onRenameNode: vi.fn(() => Promise.resolve(false)) });
    const box = screen.getByRole("textbox", { name: "Display name" }) as HTMLInputElement;
    fireEvent.change(box, { target: { value: "Lease" } });
    await act(async () => fireEvent.keyDown(box, { key: "Enter" }));
    await act(async () => fireEvent.keyDown(box, { key: "Enter" }));
    expect(props.onRenameNode).toHaveBeenCalledTimes(2);
    // Left without another try: the box shows the name the card has, and sends nothing.
    await act(async () => fireEvent.blur(box));
    expect(props.onRenameNode).toHaveBeenCalledTimes(2);
    expect(box.value).toBe("a.txt");
    // A new text after a failure is sent on leaving, as always.
    fireEvent.change(box, { target: { value: "Lease 2" } });
    await act(async () => fireEvent.blur(box));
    expect(props.onRenameNode).toHaveBeenLastCalledWith(card, "Lease 2");
  });

  it("follows a rename made elsewhere, so leaving the box does not rename back", () => {
    const card = aNode(1, 1, { fileName: "a.txt" });
    const view = show({ selectedNodes: [card], allNodes: [card] });
    const renamed = { ...card, displayName: "From the board" };
    update(view, { selectedNodes: [renamed], allNodes: [renamed] });
    const box = screen.getByRole("textbox", { name: "Display name" }) as HTMLInputElement;
    expect(box.value).toBe("From the board");
    fireEvent.focus(box);
    fireEvent.blur(box);
    expect(props.onRenameNode).not.toHaveBeenCalled();
  });
});

describe("InspectorPanel saves", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

  it("saves leaving an unchanged notes box, with the tags joined", async () => {
    const card = aNode(1, 1, { notes: "kept", tags: "a, b" });
    show({ selectedNodes: [card], allNodes: [card] });
    fireEvent.blur(screen.getByRole("textbox", { name: "Notes" }));
    expect(props.onUpdateNotesTags).toHaveBeenCalledWith(card, "kept", "a,b");
    await settle();
    expect(screen.getByTestId("notes-save-line").textContent).toBe("Saved");
  });

  it("clears the save line when a save fails", async () => {
    const card = aNode(1, 1);
    show({ selectedNodes: [card], allNodes: [card], onUpdateNotesTags: vi.fn(() => Promise.reject("Node not found")) });
    fireEvent.change(screen.getByRole("textbox", { name: "Notes" }), { target: { value: "x" } });
    expect(screen.getByTestId("notes-save-line").textContent).toBe("Saving...");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByTestId("notes-save-line").textContent).toBe("");
  });

  it("still saves a card's waiting notes after another card is shown, and shows them on return", async () => {
    const first = aNode(1, 1, { notes: "old" });
    const second = aNode(2, 1);
    const view = show({ selectedNodes: [first], allNodes: [first, second] });
    fireEvent.change(screen.getByRole("textbox", { name: "Notes" }), { target: { value: "new" } });
    update(view, { selectedNodes: [second] });
    fireEvent.change(screen.getByRole("textbox", { name: "Notes" }), { target: { value: "other" } });
    update(view, { selectedNodes: [first] });
    expect((screen.getByRole("textbox", { name: "Notes" }) as HTMLTextAreaElement).value).toBe("new");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(props.onUpdateNotesTags).toHaveBeenCalledWith(first, "new", "");
    expect(props.onUpdateNotesTags).toHaveBeenCalledWith(second, "other", "");
  });

  it("sends the notes on screen when a waiting tags save fires after the notes changed", async () => {
    const card = aNode(1, 1);
    show({ selectedNodes: [card], allNodes: [card] });
    const tagBox = screen.getByRole("textbox", { name: "Add tag" });
    fireEvent.change(tagBox, { target: { value: "alpha beta" } });
    fireEvent.keyDown(tagBox, { key: "Enter" });
    const notes = screen.getByRole("textbox", { name: "Notes" });
    fireEvent.change(notes, { target: { value: "typed later" } });
    fireEvent.blur(notes);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    const calls = vi.mocked(props.onUpdateNotesTags).mock.calls;
    expect(calls.at(-1)?.slice(1)).toEqual(["typed later", "alpha,beta"]);
    expect(calls.every((call) => call[1] === "typed later")).toBe(true);
  });

  it("keeps project notes typed while a save was on its way, and takes a change made elsewhere", async () => {
    let project: Project = aProject(1, { notes: "" });
    const view = show({ project });
    const box = () => screen.getByRole("textbox", { name: "Project notes" }) as HTMLTextAreaElement;
    fireEvent.change(box(), { target: { value: "Deadline" } });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(props.onUpdateProjectNotes).toHaveBeenCalledWith(1, "Deadline");
    fireEvent.change(box(), { target: { value: "Deadline Friday" } });
    // The answer to the first save arrives while more was typed.
    project = { ...project, notes: "Deadline" };
    update(view, { project });
    expect(box().value).toBe("Deadline Friday");
    // An import writes other notes for the project.
    await act(() => vi.advanceTimersByTimeAsync(1000));
    project = { ...project, notes: "Written by the import" };
    update(view, { project });
    expect(box().value).toBe("Written by the import");
    expect(screen.getByTestId("project-notes-save-line").textContent).toBe("");
  });

  it("saves project notes on leaving the box only while an edit waits", async () => {
    show({ project: aProject(4, { notes: null }) });
    const box = screen.getByRole("textbox", { name: "Project notes" });
    // In and out without typing stores nothing and reports nothing.
    fireEvent.focus(box);
    fireEvent.blur(box);
    expect(props.onUpdateProjectNotes).not.toHaveBeenCalled();
    expect(screen.getByTestId("project-notes-save-line").textContent).toBe("");
    // Typed and left before the pause ends: saved at once, once.
    fireEvent.change(box, { target: { value: "Witness list" } });
    fireEvent.blur(box);
    expect(props.onUpdateProjectNotes).toHaveBeenCalledExactlyOnceWith(4, "Witness list");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(props.onUpdateProjectNotes).toHaveBeenCalledTimes(1);
    // Saved by the pause, then left: nothing more to store.
    fireEvent.change(box, { target: { value: "Witness list 2" } });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    fireEvent.blur(box);
    expect(props.onUpdateProjectNotes).toHaveBeenCalledTimes(2);
    expect(props.onUpdateProjectNotes).toHaveBeenLastCalledWith(4, "Witness list 2");
  });
});
