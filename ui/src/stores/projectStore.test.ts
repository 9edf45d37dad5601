import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { aProject, deferred } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { useProjectStore } from "./projectStore";

let bridge: FakeBridge;
const store = () => useProjectStore.getState();

beforeEach(() => {
  resetDataStores();
  bridge = installFakeBridge();
  vi.spyOn(console, "debug").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("project store", () => {
  it("lists projects, chooses the current one and ends loading; with none there is no current project", async () => {
    bridge.handle("list_projects", () => [aProject(2), aProject(1)]);
    const loading = store().loadProjects(1);
    expect(store().isLoading).toBe(true);
    await loading;
    expect(store()).toMatchObject({ currentProjectId: 1, isLoading: false });
    expect(store().filteredProjects).toEqual(store().projects);

    bridge.handle("list_projects", () => []);
    await store().loadProjects();
    expect(store().currentProjectId).toBeNull();
  });

  it("passes a failed listing on as its message and ends loading", async () => {
    bridge.handle("list_projects", () => {
      throw "Failed to fetch projects: disk I/O error";
    });
    await expect(store().loadProjects()).rejects.toBe("Failed to fetch projects: disk I/O error");
    expect(store().isLoading).toBe(false);
  });

  it("drops a listing answered after a newer one", async () => {
    const older = deferred<unknown>();
    const newer = deferred<unknown>();
    const answers = [older.promise, newer.promise];
    bridge.handle("list_projects", () => answers.shift());
    const first = store().loadProjects();
    const second = store().loadProjects();
    newer.resolve([aProject(5)]);
    await second;
    older.resolve([aProject(9), aProject(8)]);
    await first;
    expect(store().projects.map((p) => p.id)).toEqual([5]);
  });

  it("creates a project at the front, makes it current and refreshes in the background", async () => {
    useProjectStore.setState({ projects: [aProject(1, { updatedAt: 50 })], currentProjectId: 1 });
    const created = aProject(7, { name: "New", updatedAt: 99 });
    bridge.handle("create_project", () => created);
    const refresh = deferred<unknown>();
    bridge.handle("list_projects", () => refresh.promise);

    expect(await store().createProject({ name: "New" })).toEqual(created);
    expect(bridge.callsOf("create_project")).toEqual([{ payload: { name: "New" } }]);
    expect(store().projects.map((p) => p.id)).toEqual([7, 1]);
    expect(store().currentProjectId).toBe(7);

    refresh.resolve([aProject(7, { updatedAt: 99 }), aProject(1, { updatedAt: 50 })]);
    await vi.waitFor(() => expect(store().isLoading).toBe(false));
    expect(store().currentProjectId).toBe(7);
    expect(store().filteredProjects.map((p) => p.id)).toEqual([7, 1]);
  });

  it("leaves the state alone when creating fails", async () => {
    bridge.handle("create_project", () => {
      throw "Project name is required";
    });
    await expect(store().createProject({ name: " " })).rejects.toBe("Project name is required");
    expect(store().projects).toEqual([]);
    expect(bridge.callsOf("list_projects")).toEqual([]);
  });

  it("renames with the description only when there is one, and replaces the record in both lists", async () => {
    useProjectStore.setState({ projects: [aProject(1)], filteredProjects: [aProject(1)] });
    bridge.handle("rename_project", (args) => aProject(1, { name: String(args.name) }));
    await store().renameProject(1, { name: "Renamed" });
    await store().renameProject(1, { name: "Again", description: "ctx" });
    expect(bridge.callsOf("rename_project")).toEqual([
      { id: 1, name: "Renamed" },
      { id: 1, name: "Again", description: "ctx" },
    ]);
    expect(store().projects[0].name).toBe("Again");
    expect(store().filteredProjects[0].name).toBe("Again");
  });

  it.each([
    ["the current project: the most recent remaining one", 2, 2, 3],
    ["another project: the current one stays", 2, 3, 2],
  ])("deleting %s becomes current", async (_, current, deleted, expected) => {
    const projects = [aProject(3), aProject(2), aProject(1)];
    useProjectStore.setState({ projects, filteredProjects: projects, currentProjectId: current });
    bridge.handle("delete_project", () => null);
    await store().deleteProject(deleted);
    expect(store().currentProjectId).toBe(expected);
  });

  it("deleting the last project leaves none; a failed deletion changes nothing", async () => {
    useProjectStore.setState({ projects: [aProject(1)], filteredProjects: [aProject(1)], currentProjectId: 1 });
    bridge.handle("delete_project", () => {
      throw "Failed to delete project: locked";
    });
    await expect(store().deleteProject(1)).rejects.toBe("Failed to delete project: locked");
    expect(store().currentProjectId).toBe(1);
    bridge.handle("delete_project", () => null);
    await store().deleteProject(1);
    expect(store()).toMatchObject({ projects: [], filteredProjects: [], currentProjectId: null });
  });

  it("stores a view as a viewport payload", async () => {
    useProjectStore.setState({ projects: [aProject(4)], filteredProjects: [aProject(4)] });
    bridge.handle("update_project_viewport", () => aProject(4, { zoom: 2, pan: { x: 3, y: 4 } }));
    await store().updateViewport(4, { zoom: 2, pan: { x: 3, y: 4 }, gridVisible: false });
    expect(bridge.callsOf("update_project_viewport")).toEqual([
      { payload: { id: 4, zoom: 2, panX: 3, panY: 4, gridVisible: false } },
    ]);
    expect(store().projects[0].zoom).toBe(2);
  });

  it("filters without touching the listing", () => {
    const projects = [aProject(1, { name: "Alpha" }), aProject(2, { name: "Beta" })];
    useProjectStore.setState({ projects, filteredProjects: projects });
    store().filterProjects("bet");
    expect(store().filteredProjects.map((p) => p.id)).toEqual([2]);
    expect(store().projects).toBe(projects);
    store().filterProjects("  ");
    expect(store().filteredProjects).toBe(projects);
  });
});
