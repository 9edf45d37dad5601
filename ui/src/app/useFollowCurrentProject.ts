import { type RefObject, useEffect, useRef } from "react";
import { useNodeStore } from "../stores/nodeStore";
import { selectCurrentProject, useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import { useUndoStore } from "../stores/undoStore";
import { DEFAULT_VIEWPORT, type Id, type Viewport } from "../types";
import { sameStoredView, viewportFromProject } from "./viewport";

/**
 * Keeps the board on the current project: a new current project brings its view, cards and
 * arrows and a fresh history; no project brings the default view and an empty board. A view
 * stored meanwhile for the same project (other than the one this page just stored) is taken up.
 */
export function useFollowCurrentProject(
  setViewport: (viewport: Viewport) => void,
  onProjectChanged: () => void,
  lastStoredView: RefObject<Map<Id, Viewport>>,
): void {
  const project = useProjectStore(selectCurrentProject);
  const followed = useRef<Id | null>(null);
  const storedView = project ? viewportFromProject(project) : null;

  useEffect(() => {
    const id = project?.id ?? null;
    if (id === followed.current) return;
    followed.current = id;
    onProjectChanged();
    if (!project) {
      console.debug("[viewport] reset to default");
      setViewport(DEFAULT_VIEWPORT);
      useNodeStore.getState().clear();
      useRelationshipStore.setState({ relationships: [] });
      useUndoStore.getState().clear();
      return;
    }
    const view = viewportFromProject(project);
    console.debug("[viewport] hydrate from project", {
      id: project.id,
      zoom: view.zoom,
      pan: view.pan,
      gridVisible: view.gridVisible,
    });
    setViewport(view);
    // The previous project's cards never stand in for this one's, even when its load fails.
    useNodeStore.getState().clear();
    useRelationshipStore.setState({ relationships: [] });
    useNodeStore
      .getState()
      .loadNodes(project.id)
      .then(() => console.debug("[nodes] loaded for project", project.id))
      .catch((failure) => console.error("[nodes] load failed", failure));
    useRelationshipStore
      .getState()
      .loadRelationships(project.id)
      .then(() => console.debug("[relationships] loaded for project", project.id));
    useUndoStore.getState().clear();
    // Only the id decides that another project became current.
  }, [project?.id]);

  const zoom = storedView?.zoom;
  const panX = storedView?.pan.x;
  const panY = storedView?.pan.y;
  const grid = storedView?.gridVisible;
  useEffect(() => {
    if (!project || !storedView || followed.current !== project.id) return;
    const ours = lastStoredView.current.get(project.id);
    if (ours && sameStoredView(ours, storedView)) return;
    setViewport(storedView);
  }, [zoom, panX, panY, grid]);
}
