import { useCallback } from "react";
import { usePreferencesStore } from "../stores/preferencesStore";
import { type ProjectValues, useProjectStore } from "../stores/projectStore";
import type { Id, Project } from "../types";
import { viewportFromProject } from "./viewport";

export interface ProjectHandlerEffects {
  /** Snap and guides take the preferences for a new project. */
  setSnapToGrid(on: boolean): void;
  setAlignmentGuides(on: boolean): void;
}

/** What the create, rename and delete dialogs run. */
export function useProjectHandlers({ setSnapToGrid, setAlignmentGuides }: ProjectHandlerEffects) {
  const create = useCallback(
    async (values: ProjectValues): Promise<Project> => {
      const projects = useProjectStore.getState();
      try {
        let created = await projects.createProject(values);
        const preferences = usePreferencesStore.getState();
        setSnapToGrid(preferences.snapDefault);
        setAlignmentGuides(preferences.alignDefault);
        if (created.gridVisible !== preferences.gridDefault) {
          created = await projects.updateViewport(created.id, {
            ...viewportFromProject(created),
            gridVisible: preferences.gridDefault,
          });
        }
        useProjectStore.getState().setCurrentProject(created.id);
        return created;
      } finally {
        useProjectStore.getState().markSwitching(false);
      }
    },
    [setSnapToGrid, setAlignmentGuides],
  );

  const rename = useCallback(
    (id: Id, values: ProjectValues) => useProjectStore.getState().renameProject(id, values),
    [],
  );

  const remove = useCallback((id: Id) => useProjectStore.getState().deleteProject(id), []);

  return { create, rename, remove };
}
