import { create } from "zustand";
import { invoke } from "../bridge";
import type { Id, Project, Viewport } from "../types";
import { chooseCurrentProject, matchProjects } from "./currentProjectChoice";

export interface ProjectValues {
  name: string;
  description?: string | null;
}

export interface ProjectState {
  projects: Project[];
  filteredProjects: Project[];
  currentProjectId: Id | null;
  isLoading: boolean;
  isSwitching: boolean;
  loadProjects(preferredId?: Id | null): Promise<Project[]>;
  createProject(values: ProjectValues): Promise<Project>;
  renameProject(id: Id, values: ProjectValues): Promise<Project>;
  deleteProject(id: Id): Promise<void>;
  setCurrentProject(id: Id | null): void;
  markSwitching(switching: boolean): void;
  updateViewport(id: Id, viewport: Viewport): Promise<Project>;
  updateProjectNotes(id: Id, notes: string | null): Promise<Project>;
  filterProjects(query: string | null): void;
}

/** The name and, only when it has one, the description: an absent description travels as none. */
function projectFields(values: ProjectValues): Record<string, unknown> {
  const fields: Record<string, unknown> = { name: values.name };
  if (values.description != null) fields.description = values.description;
  return fields;
}

function replaceIn(list: Project[], record: Project): Project[] {
  return list.map((project) => (project.id === record.id ? record : project));
}

// Only the latest listing may replace the lists; an older answer that arrives later is dropped.
let listingsStarted = 0;

export const useProjectStore = create<ProjectState>()((set, get) => {
  const replaceRecord = (record: Project) =>
    set((state) => ({
      projects: replaceIn(state.projects, record),
      filteredProjects: replaceIn(state.filteredProjects, record),
    }));

  return {
    projects: [],
    filteredProjects: [],
    currentProjectId: null,
    isLoading: false,
    isSwitching: false,

    async loadProjects(preferredId) {
      const listing = ++listingsStarted;
      set({ isLoading: true });
      try {
        const projects = await invoke<Project[]>("list_projects", {});
        if (listing !== listingsStarted) return projects;
        const currentProjectId = chooseCurrentProject(get().currentProjectId, projects, preferredId);
        set({ projects, filteredProjects: projects, currentProjectId, isLoading: false });
        console.debug("[projects] loaded", { count: projects.length, currentProjectId });
        return projects;
      } catch (failure) {
        console.error("loadProjects failed", failure);
        if (listing === listingsStarted) set({ isLoading: false });
        throw failure;
      }
    },

    async createProject(values) {
      const fields = projectFields(values);
      console.debug("[projects] creating", { name: values.name, description: values.description });
      let created: Project;
      try {
        created = await invoke<Project>("create_project", { payload: fields });
      } catch (failure) {
        console.error("[projects] create failed", failure);
        throw failure;
      }
      console.debug("[projects] created", created);
      set((state) => {
        const projects = [created, ...state.projects.filter((p) => p.id !== created.id)].sort(
          (a, b) => b.updatedAt - a.updatedAt,
        );
        return { projects, currentProjectId: created.id };
      });
      get()
        .loadProjects(created.id)
        .catch((failure) => console.error("[projects] refresh after create failed", failure));
      return created;
    },

    async renameProject(id, values) {
      const record = await invoke<Project>("rename_project", { id, ...projectFields(values) });
      replaceRecord(record);
      return record;
    },

    async deleteProject(id) {
      await invoke<null>("delete_project", { id });
      set((state) => {
        const projects = state.projects.filter((project) => project.id !== id);
        return {
          projects,
          filteredProjects: state.filteredProjects.filter((project) => project.id !== id),
          currentProjectId: chooseCurrentProject(state.currentProjectId, projects),
        };
      });
    },

    setCurrentProject(id) {
      set({ currentProjectId: id });
    },

    markSwitching(switching) {
      set({ isSwitching: switching });
    },

    async updateViewport(id, viewport) {
      const record = await invoke<Project>("update_project_viewport", {
        payload: {
          id,
          zoom: viewport.zoom,
          panX: viewport.pan.x,
          panY: viewport.pan.y,
          gridVisible: viewport.gridVisible,
        },
      });
      replaceRecord(record);
      return record;
    },

    async updateProjectNotes(id, notes) {
      const record = await invoke<Project>("update_project_notes", { id, notes });
      replaceRecord(record);
      return record;
    },

    filterProjects(query) {
      set((state) => ({ filteredProjects: matchProjects(state.projects, query) }));
    },
  };
});

/** The record of the current project, or none when the current id names no listed project. */
export function selectCurrentProject(state: ProjectState): Project | null {
  return state.projects.find((project) => project.id === state.currentProjectId) ?? null;
}
