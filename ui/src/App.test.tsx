import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "./bridge/fakeBridge";
import { useNodeStore } from "./stores/nodeStore";
import { useProjectStore } from "./stores/projectStore";
import { aNode, aProject } from "./testing/records";
import { resetDataStores } from "./testing/resetStores";
import type { BoardProps } from "./board/Board";
import type { Node, Project } from "./types";

// A plain list stands in for the canvas board: it shows the cards it is given, reports clicks and
// double clicks, places native drops at the window point, and asks for removal through the root.
vi.mock("./board/Board", async () => {
  const { forwardRef, useImperativeHandle } = await import("react");
  const { useAppOperations } = await import("./shared/appOperations");
  const Board = forwardRef(function Board(props: BoardProps, ref) {
    const operations = useAppOperations();
    useImperativeHandle(ref, () => ({
      handleExternalDrop: (paths: string[], point: { x: number; y: number }) => props.onDropFiles?.(paths, point),
      zoomToFit() {},
      panToNode() {},
    }));
    return (
      <div data-testid="board">
        <button type="button" onClick={() => operations.onDeleteNodes([...props.selectedNodeIds])}>
          Remove
        </button>
        {props.nodes.map((node) => (
          <div
            key={node.id}
            onClick={() => props.onSelectNodes?.([node.id], false)}
            onDoubleClick={() => props.onOpenNode?.(node)}
          >
            {node.fileName}
          </div>
        ))}
      </div>
    );
  });
  return { Board };
});
const { App } = await import("./App");

// The whole root renders in each test; a wait fails with its own assertion well before the test's
// limit (testTimeout in vite.config.ts), however slow the machine.
const settled = (check: () => void) => vi.waitFor(check, { timeout: 20_000 });

let bridge: FakeBridge;
let projects: Project[];
let nodesByProject: Map<number, Node[]>;
let nextId: number;

function serveDatabase() {
  bridge.handle("get_app_preference", () => null);
  bridge.handle("set_app_preference", () => null);
  bridge.handle("list_projects", () => [...projects].sort((a, b) => b.updatedAt - a.updatedAt));
  bridge.handle("list_nodes", (args) => nodesByProject.get(args.projectId as number) ?? []);
  bridge.handle("list_relationships", () => []);
  bridge.handle("create_project", (args) => {
    const payload = args.payload as { name: string; description?: string };
    const project = aProject(nextId++, { name: payload.name, description: payload.description ?? null, updatedAt: 5000 + nextId });
    projects.push(project);
    return project;
  });
  bridge.handle("update_project_viewport", (args) => {
    const payload = args.payload as { id: number; gridVisible: boolean };
    const project = projects.find((p) => p.id === payload.id)!;
    Object.assign(project, { gridVisible: payload.gridVisible });
    return { ...project };
  });
  bridge.handle("delete_project", (args) => {
    projects = projects.filter((p) => p.id !== args.id);
    return null;
  });
  bridge.handle("add_nodes", (args) => {
    const payload = args.payload as { projectId: number; nodes: { path: string; posX: number; posY: number }[] };
    return payload.nodes.map((input) =>
      aNode(nextId++, payload.projectId, { filePath: input.path, fileName: input.path.split("/").pop()!, posX: input.posX, posY: input.posY }),
    );
  });
}

async function startApp() {
  render(<App />);
  await settled(() => expect(useProjectStore.getState().isLoading).toBe(false));
  await settled(() => expect(bridge.listenerCount("app://file-drop")).toBe(1));
}

beforeEach(() => {
  resetDataStores();
  bridge = installFakeBridge();
  projects = [];
  nodesByProject = new Map();
  nextId = 100;
  serveDatabase();
  for (const level of ["debug", "log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  vi.spyOn(window, "alert").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("application root", () => {
  it("starts on an empty database with the empty sidebar and no board", async () => {
    await startApp();
    expect(screen.getByText("No projects yet. Create one to start mapping.")).toBeTruthy();
    expect(useProjectStore.getState().currentProjectId).toBeNull();
    expect(bridge.callsOf("get_app_preference")).toHaveLength(10);
  });

  it("creates a project through the dialog, hiding its grid when the preference says so", async () => {
    bridge.handle("get_app_preference", (args) => (args.key === "grid_default" ? "false" : null));
    await startApp();
    fireEvent.click(screen.getByRole("button", { name: "New project" }));
    fireEvent.change(screen.getByPlaceholderText("e.g. Discovery Responses"), { target: { value: "  Case A " } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await settled(() => expect(screen.queryByText("Create project")).toBeNull());
    expect(bridge.callsOf("create_project")).toEqual([{ payload: { name: "Case A" } }]);
    expect(bridge.callsOf("update_project_viewport")).toEqual([
      { payload: { id: 100, zoom: 0.7, panX: 0, panY: 0, gridVisible: false } },
    ]);
    expect(useProjectStore.getState().currentProjectId).toBe(100);
    expect(within(screen.getByRole("complementary")).getByText("Case A")).toBeTruthy();
  });

  it("ignores a drop without a current project and adds dropped files to the current one", async () => {
    await startApp();
    act(() => bridge.emit("app://file-drop", { paths: ["/home/u/a.txt"], position: { x: 10, y: 10 } }));
    expect(bridge.callsOf("add_nodes")).toEqual([]);

    projects = [aProject(1, { zoom: 1, pan: { x: 100, y: 50 } })];
    await act(() => useProjectStore.getState().loadProjects());
    await act(async () => {
      bridge.emit("app://file-drop", {
        paths: ["/home/u/a.txt", "/home/u/.DS_Store", "bare", "/home/u/b.pdf"],
        position: { x: 40, y: 30 },
      });
    });
    await settled(() => expect(useNodeStore.getState().nodes).toHaveLength(2));
    expect(bridge.callsOf("add_nodes")).toEqual([
      {
        payload: {
          projectId: 1,
          nodes: [
            { path: "/home/u/a.txt", posX: 40, posY: 30, displayName: null },
            { path: "/home/u/b.pdf", posX: 66, posY: 56, displayName: null },
          ],
        },
      },
    ]);
    expect(await screen.findByText("Dot files are not supported")).toBeTruthy();
    expect(screen.getByText("b.pdf")).toBeTruthy();

    // Without a position the files land at the board's origin, whatever the view.
    await act(async () => bridge.emit("app://file-drop", { paths: ["/home/u/c.txt"] }));
    await settled(() => expect(bridge.callsOf("add_nodes")).toHaveLength(2));
    expect(bridge.callsOf("add_nodes")[1]).toEqual({
      payload: { projectId: 1, nodes: [{ path: "/home/u/c.txt", posX: 0, posY: 0, displayName: null }] },
    });
  });

  it("names the dropped items whose names cannot be stored and adds the others", async () => {
    projects = [aProject(1)];
    await startApp();
    await act(async () => {
      bridge.emit("app://file-drop", {
        paths: ["/home/u/a.txt", "/home/u/b.txt"],
        position: { x: 0, y: 0 },
        skippedPaths: ["/home/u/bad\uFFFD.txt"],
      });
    });
    await settled(() => expect(useNodeStore.getState().nodes).toHaveLength(2));
    expect(bridge.callsOf("add_nodes")[0].payload).toMatchObject({
      nodes: [{ path: "/home/u/a.txt" }, { path: "/home/u/b.txt" }],
    });
    const notice = within(await screen.findByRole("dialog"));
    expect(notice.getByText("Some items were not added")).toBeTruthy();
    expect(notice.getByText("1 dropped item was not added: its name is not valid text, so it cannot be stored.")).toBeTruthy();
    expect(within(notice.getByRole("list", { name: "Items not added" })).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "bad\uFFFD.txt",
    ]);
    fireEvent.click(notice.getByRole("button", { name: "Got it" }));
    await settled(() => expect(screen.queryByRole("dialog")).toBeNull());

    // A drop of nothing but such items adds nothing and says so.
    await act(async () => {
      bridge.emit("app://file-drop", { paths: [], position: { x: 0, y: 0 }, skippedPaths: ["/m/\uFFFD1", "/m/\uFFFD2"] });
    });
    expect(await screen.findByText("2 dropped items were not added: their names are not valid text, so they cannot be stored.")).toBeTruthy();
    expect(screen.getAllByRole("listitem").map((item) => item.textContent)).toEqual(["\uFFFD1", "\uFFFD2"]);
    expect(bridge.callsOf("add_nodes")).toHaveLength(1);
  });

  it("switches projects from the sidebar, and deleting the current one shows the next most recent", async () => {
    projects = [aProject(1, { name: "Older", updatedAt: 10 }), aProject(2, { name: "Newer", updatedAt: 20 })];
    nodesByProject.set(1, [aNode(11, 1, { fileName: "older-card.txt" })]);
    nodesByProject.set(2, [aNode(21, 2, { fileName: "newer-card.txt" })]);
    await startApp();
    expect(await screen.findByText("newer-card.txt")).toBeTruthy();

    const sidebar = within(screen.getByRole("complementary"));
    fireEvent.click(sidebar.getByText("Older"));
    expect(useProjectStore.getState().isSwitching).toBe(true);
    expect(await screen.findByText("older-card.txt")).toBeTruthy();
    expect(screen.queryByText("newer-card.txt")).toBeNull();
    const loads = bridge.callsOf("list_nodes").length;
    fireEvent.click(sidebar.getByText("Older"));
    expect(bridge.callsOf("list_nodes")).toHaveLength(loads);

    const entry = sidebar.getByText("Older").closest("button")!;
    fireEvent.click(within(entry).getByLabelText("Project actions"));
    expect(useProjectStore.getState().currentProjectId).toBe(1);
    fireEvent.click(await screen.findByRole("menuitem", { name: "Delete" }));
    fireEvent.click(await screen.findByRole("button", { name: "Delete" }));
    await settled(() => expect(useProjectStore.getState().currentProjectId).toBe(2));
    expect(bridge.callsOf("delete_project")).toEqual([{ id: 1 }]);
    expect(await screen.findByText("newer-card.txt")).toBeTruthy();
  });

  it("removes the selected cards after confirmation, and still closes with an alert when that fails", async () => {
    projects = [aProject(1)];
    nodesByProject.set(1, [aNode(11, 1, { fileName: "keep.txt" }), aNode(12, 1, { fileName: "drop.txt" })]);
    bridge.handle("delete_node", (args) => {
      if (args.id === 11) throw "Failed to delete node: busy";
      return null;
    });
    await startApp();
    fireEvent.click(await screen.findByText("drop.txt"));
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Remove" }));
    await settled(() => expect(screen.queryByText("drop.txt")).toBeNull());
    expect(bridge.callsOf("delete_node")).toEqual([{ id: 12 }]);

    fireEvent.click(screen.getByText("keep.txt"));
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Remove" }));
    await settled(() => expect(window.alert).toHaveBeenCalledWith("Failed to delete nodes"));
    await settled(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(within(screen.getByTestId("board")).getByText("keep.txt")).toBeTruthy();
  });

  it("shows File Not Found for a missing card without asking the opener, and opens its last folder", async () => {
    projects = [aProject(1)];
    nodesByProject.set(1, [aNode(11, 1, { fileName: "gone.pdf", filePath: "/home/u/case/gone.pdf", missing: true })]);
    bridge.handle("plugin:opener|open_path", () => null);
    await startApp();
    fireEvent.doubleClick(await screen.findByText("gone.pdf"));
    expect(await screen.findByText("File Not Found")).toBeTruthy();
    expect(bridge.callsOf("plugin:opener|open_path")).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Open Last Known Folder" }));
    await settled(() => expect(bridge.callsOf("plugin:opener|open_path")).toEqual([{ path: "/home/u/case" }]));
    await settled(() => expect(screen.queryByText("File Not Found")).toBeNull());
  });

  it.each([
    ["a path that is gone", "Path does not exist: /srv/a.pdf", true],
    ["a file the opener refuses", "Access to /srv/a.pdf is not allowed", false],
    ["a file no application opens", "No application is set to open a.pdf.", false],
  ])("opening %s shows File Not Found only when the file is missing", async (_case, failure, missing) => {
    projects = [aProject(1)];
    nodesByProject.set(1, [aNode(11, 1, { fileName: "a.pdf", filePath: "/srv/a.pdf" })]);
    bridge.handle("plugin:opener|open_path", () => {
      throw failure;
    });
    await startApp();
    fireEvent.doubleClick(await screen.findByText("a.pdf"));
    await settled(() => expect(bridge.callsOf("plugin:opener|open_path")).toEqual([{ path: "/srv/a.pdf" }]));
    if (missing) {
      expect(await screen.findByText("File Not Found")).toBeTruthy();
      expect(window.alert).not.toHaveBeenCalled();
    } else {
      await settled(() => expect(window.alert).toHaveBeenCalledWith(failure));
      expect(screen.queryByText("File Not Found")).toBeNull();
    }
  });

  it("before the program ends, stores the notes typed for a card and for the project at once and answers once they are stored", async () => {
    projects = [aProject(1)];
    nodesByProject.set(1, [aNode(10, 1, { fileName: "memo.txt" })]);
    const answers: (() => void)[] = [];
    const answerLater =
      <T,>(record: (args: Record<string, unknown>) => T) =>
      (args: Record<string, unknown>) =>
        new Promise<T>((resolve) => answers.push(() => resolve(record(args))));
    bridge.handle("update_project_notes", answerLater((args) => aProject(1, { notes: args.notes as string })));
    bridge.handle(
      "update_node_notes_tags",
      answerLater((args) => aNode(10, 1, { fileName: "memo.txt", notes: args.notes as string, tags: args.tags as string })),
    );
    await startApp();
    await settled(() => expect(bridge.listenerCount("app://before-exit")).toBe(1));
    const projectNotes = await screen.findByRole("textbox", { name: "Project notes" });
    const card = await screen.findByText("memo.txt");
    // From here the saves' timers never fire by themselves: only the exit can send what was typed.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      fireEvent.change(projectNotes, { target: { value: "Deadline Friday" } });
      fireEvent.click(card);
      fireEvent.change(screen.getByRole("textbox", { name: "Notes" }), { target: { value: "Seen at the scene" } });
      await act(async () => {});
      expect(bridge.callsOf("update_project_notes")).toEqual([]);
      expect(bridge.callsOf("update_node_notes_tags")).toEqual([]);

      let answered = false;
      const exit = bridge.emitAndWait("app://before-exit", null).then(() => (answered = true));
      await act(async () => {
        for (let turn = 0; turn < 20; turn++) await Promise.resolve();
      });
      expect(bridge.callsOf("update_node_notes_tags")).toEqual([{ id: 10, notes: "Seen at the scene", tags: "" }]);
      expect(bridge.callsOf("update_project_notes")).toEqual([{ id: 1, notes: "Deadline Friday" }]);
      expect(answered).toBe(false);
      await act(async () => {
        for (const answer of answers) answer();
        await exit;
      });
      expect(answered).toBe(true);
      expect(bridge.callsOf("update_node_notes_tags")).toHaveLength(1);
      expect(bridge.callsOf("update_project_notes")).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });
});
