import { useCallback, useRef, useState } from "react";
import { FloatingExpandButton } from "./app/FloatingExpandButton";
import { type AppOperations, AppOperationsContext } from "./app/appOperations";
import { useDebouncedViewportStore } from "./app/useDebouncedViewportStore";
import { useFileOpener } from "./app/useFileOpener";
import { useFollowCurrentProject } from "./app/useFollowCurrentProject";
import { useProjectHandlers } from "./app/useProjectHandlers";
import { useStartup } from "./app/useStartup";
import { windowPointToBoard, zoomedIn, zoomedOut } from "./app/viewport";
import { Board, type BoardHandle, type BoardProps } from "./board/Board";
import { planDrop } from "./board/dropPlacement";
import type { Point } from "./board/viewMath";
import { BusyOverlay, type BusyKind } from "./dialogs/BusyOverlay";
import { REMOVAL_WARNING } from "./dialogs/DeleteProjectDialog";
import { DotFileNotice } from "./dialogs/DotFileNotice";
import { MissingFileDialog } from "./dialogs/MissingFileDialog";
import { ProjectDialogs } from "./dialogs/ProjectDialogs";
import { ConfirmDialog, TooltipProvider } from "./kit";
import { ProjectSidebar } from "./panels/ProjectSidebar";
import { useNodeStore } from "./stores/nodeStore";
import { usePreferencesStore } from "./stores/preferencesStore";
import { selectCurrentProject, useProjectStore } from "./stores/projectStore";
import { type NewRelationshipArgs, useRelationshipStore } from "./stores/relationshipStore";
import {
  NodeRenamedCommand,
  NodesAddedCommand,
  NodesDeletedCommand,
  NodesMovedCommand,
  type PositionEntry,
  RelationshipCreatedCommand,
} from "./stores/undoCommands";
import { useUndoStore } from "./stores/undoStore";
import { DEFAULT_VIEWPORT, type FileDropPayload, type Id, type Node, type Project, type Viewport } from "./types";

const SWITCHING_VEIL_MS = 150;
const EMPTY_SET: Set<Id> = new Set();

const nodeStore = () => useNodeStore.getState();
const currentProjectId = () => useProjectStore.getState().currentProjectId;
const pushHistory = (command: Parameters<ReturnType<typeof useUndoStore.getState>["push"]>[0]) =>
  useUndoStore.getState().push(command);

export function App() {
  const projects = useProjectStore((s) => s.projects);
  const filteredProjects = useProjectStore((s) => s.filteredProjects);
  const isLoading = useProjectStore((s) => s.isLoading);
  const isSwitching = useProjectStore((s) => s.isSwitching);
  const currentProject = useProjectStore(selectCurrentProject);
  const nodes = useNodeStore((s) => s.nodes);
  const relationships = useRelationshipStore((s) => s.relationships);
  const arrowThickness = usePreferencesStore((s) => s.arrowThickness);
  const arrowLabelFontSize = usePreferencesStore((s) => s.arrowLabelFontSize);

  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [inspectorCollapsed, setInspectorCollapsed] = useState(false);
  const [viewport, setViewportState] = useState<Viewport>(DEFAULT_VIEWPORT);
  const [selectedNodeIds, setSelectedNodeIds] = useState<Set<Id>>(EMPTY_SET);
  const [selectedRelationshipId, setSelectedRelationshipId] = useState<Id | null>(null);
  const [snapToGrid, setSnapToGrid] = useState(false);
  const [alignmentGuides, setAlignmentGuides] = useState(true);
  // The top bar's search box fills this; while it holds text the sidebar lists the filtered projects.
  const [searchText] = useState("");
  const [createOpen, setCreateOpen] = useState(false);
  const [renameTarget, setRenameTarget] = useState<Project | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<Project | null>(null);
  const [removeConfirmOpen, setRemoveConfirmOpen] = useState(false);
  const [dotNoticeOpen, setDotNoticeOpen] = useState(false);
  // Exports and the import set this while they run.
  const [busy] = useState<BusyKind | null>(null);

  const viewportRef = useRef(viewport);
  const selectionRef = useRef(selectedNodeIds);
  selectionRef.current = selectedNodeIds;
  const dragStarts = useRef(new Map<Id, Point>());
  const boardRef = useRef<BoardHandle>(null);
  const boardFrameRef = useRef<HTMLDivElement>(null);
  const lastStoredView = useRef(new Map<Id, Viewport>());

  const setViewport = useCallback((next: Viewport) => {
    viewportRef.current = next;
    setViewportState(next);
  }, []);
  const storeViewport = useDebouncedViewportStore(lastStoredView);
  const opener = useFileOpener();
  const projectHandlers = useProjectHandlers({ setSnapToGrid, setAlignmentGuides });

  const clearSelection = useCallback(() => {
    setSelectedNodeIds(EMPTY_SET);
    setSelectedRelationshipId(null);
    dragStarts.current.clear();
  }, []);

  // Another project's selection must never reach this project's deletions.
  useFollowCurrentProject(setViewport, clearSelection, lastStoredView);

  const onViewportChange = useCallback(
    (next: Viewport) => {
      setViewport(next);
      const projectId = currentProjectId();
      if (projectId != null) storeViewport(projectId, next);
    },
    [setViewport, storeViewport],
  );
  const onToggleGrid = () => onViewportChange({ ...viewportRef.current, gridVisible: !viewportRef.current.gridVisible });
  const onZoomIn = () => onViewportChange(zoomedIn(viewportRef.current));
  const onZoomOut = () => onViewportChange(zoomedOut(viewportRef.current));
  const onZoomFit = () => boardRef.current?.zoomToFit();

  const selectProject = useCallback((id: Id) => {
    const projects = useProjectStore.getState();
    if (id === projects.currentProjectId) return;
    projects.markSwitching(true);
    projects.setCurrentProject(id);
    setTimeout(() => useProjectStore.getState().markSwitching(false), SWITCHING_VEIL_MS);
  }, []);

  const handleDropFiles = useCallback(async (paths: string[], point: Point) => {
    const projectId = currentProjectId();
    if (projectId == null) return;
    console.debug("[nodes] handleDropFiles", { paths, point });
    const plan = planDrop(paths, point);
    if (plan.hadHidden) setDotNoticeOpen(true);
    if (plan.inputs.length === 0) return;
    try {
      const added = await nodeStore().addNodes(projectId, plan.inputs);
      console.debug("[nodes] added", added);
      pushHistory(new NodesAddedCommand(projectId, added.map((node) => node.id), plan.inputs));
    } catch (failure) {
      console.error("[nodes] add dropped files failed", failure);
      window.alert("Unable to add files. Please check file permissions.");
    }
  }, []);

  useStartup({
    onFileDrop(payload: FileDropPayload) {
      const paths = payload.paths ?? [];
      if (boardRef.current && payload.position) {
        boardRef.current.handleExternalDrop(paths, payload.position);
        return;
      }
      const position = { x: payload.position?.x ?? 0, y: payload.position?.y ?? 0 };
      const frame = boardFrameRef.current?.getBoundingClientRect();
      const point = frame
        ? windowPointToBoard(position, window.devicePixelRatio, frame, viewportRef.current)
        : position;
      void handleDropFiles(paths, point);
    },
  });

  const onSelectNodes = useCallback((ids: Id[], additive: boolean) => {
    setSelectedNodeIds((previous) => {
      if (!additive) return new Set(ids);
      const next = new Set(previous);
      for (const id of ids) {
        if (next.has(id)) next.delete(id);
        else next.add(id);
      }
      return next;
    });
  }, []);

  const onDragNodeStart = useCallback((dragged: Node) => {
    const noted = new Set([...selectionRef.current, dragged.id]);
    dragStarts.current = new Map(
      nodeStore()
        .nodes.filter((node) => noted.has(node.id))
        .map((node) => [node.id, { x: node.posX, y: node.posY }]),
    );
  }, []);

  const onDragNodeMove = useCallback((node: Node, position: Point) => {
    nodeStore().updateNodePositionLocal(node.id, position);
  }, []);

  const onDragNodeEnd = useCallback((dragged: Node, position: Point) => {
    nodeStore()
      .updateNodePosition(dragged.id, position)
      .catch((failure) => console.error("[canvas] update position failed", failure));
    const starts: PositionEntry[] = [];
    const ends: PositionEntry[] = [];
    const positions = new Map(nodeStore().nodes.map((node) => [node.id, { x: node.posX, y: node.posY }]));
    for (const [id, start] of dragStarts.current) {
      const end = id === dragged.id ? position : positions.get(id);
      if (!end || (end.x === start.x && end.y === start.y)) continue;
      starts.push({ id, ...start });
      ends.push({ id, x: end.x, y: end.y });
    }
    if (starts.length > 0) pushHistory(new NodesMovedCommand(starts, ends));
    dragStarts.current = new Map();
  }, []);

  const onRenameNode = useCallback(async (node: Node, name: string) => {
    console.log("[app] rename node", { id: node.id, name });
    const oldName = node.displayName || node.fileName;
    try {
      await nodeStore().renameNode(node.id, name);
      pushHistory(new NodeRenamedCommand(node.id, oldName, name));
    } catch (failure) {
      console.error(failure);
      window.alert("Unable to rename node");
    }
  }, []);

  const onDeleteNodes = useCallback((ids: Id[]) => {
    console.log("[app] requestDeleteNodes", ids);
    if (ids.length > 0) setRemoveConfirmOpen(true);
  }, []);

  const confirmRemoveNodes = async () => {
    const ids = [...selectionRef.current];
    console.log("[app] confirming delete for", ids);
    const projectId = currentProjectId();
    if (projectId == null) return;
    const chosen = new Set(ids);
    const records = nodeStore().nodes.filter((node) => chosen.has(node.id));
    const touching = (gone: Set<Id>) =>
      useRelationshipStore
        .getState()
        .relationships.filter((r) => gone.has(r.sourceId) || gone.has(r.targetId));
    const arrows = touching(chosen);
    try {
      await nodeStore().deleteNodes(ids);
      setSelectedNodeIds(EMPTY_SET);
      pushHistory(new NodesDeletedCommand(projectId, records, arrows));
    } catch (failure) {
      console.error(failure);
      // The cards whose deletion went through are gone from the board; their removal stays undoable.
      const remaining = new Set(nodeStore().nodes.map((node) => node.id));
      const gone = records.filter((node) => !remaining.has(node.id));
      if (gone.length > 0) {
        const goneIds = new Set(gone.map((node) => node.id));
        pushHistory(new NodesDeletedCommand(projectId, gone, arrows.filter((r) => goneIds.has(r.sourceId) || goneIds.has(r.targetId))));
      }
      setSelectedNodeIds(new Set(ids.filter((id) => remaining.has(id))));
      window.alert("Failed to delete nodes");
    }
  };

  const onRelationshipCreate = useCallback(async (args: NewRelationshipArgs) => {
    const created = await useRelationshipStore.getState().createRelationship(args);
    pushHistory(new RelationshipCreatedCommand(args, created.id));
    return created;
  }, []);

  const onUndo = () => void useUndoStore.getState().undo();
  const onRedo = () => void useUndoStore.getState().redo();

  const clearAll = useCallback(() => {
    setSelectedNodeIds(EMPTY_SET);
    setSelectedRelationshipId(null);
  }, []);

  const operations: AppOperations = {
    openCreateProject: () => setCreateOpen(true),
    toggleSidebar: () => setSidebarCollapsed((collapsed) => !collapsed),
    toggleInspector: () => setInspectorCollapsed((collapsed) => !collapsed),
    onToggleGrid,
    onZoomIn,
    onZoomOut,
    onZoomFit,
    onSelectNodes,
    clearSelection: clearAll,
    onOpenNode: opener.openNode,
    onRevealNode: opener.revealNode,
    onRenameNode: (node, name) => void onRenameNode(node, name),
    onDeleteNodes,
    onRelationshipUpdate: (id, patch) => void useRelationshipStore.getState().updateRelationship(id, patch),
    onDeleteRelationship: (id) => void useRelationshipStore.getState().deleteRelationship(id),
    onUndo,
    onRedo,
  };

  const boardProps: BoardProps = {
    project: currentProject,
    isSwitching,
    viewport,
    nodes,
    relationships,
    selectedNodeIds,
    selectedRelationshipId,
    highlightNodeIds: null,
    highlightRelationshipIds: EMPTY_SET,
    searchFocusNodeId: null,
    alignmentGuides,
    snapToGrid,
    arrowThickness,
    arrowLabelFontSize,
    onViewportChange,
    onToggleGrid,
    onDropFiles: (paths, point) => void handleDropFiles(paths, point),
    onSelectNodes,
    onDragNodeStart,
    onDragNodeMove,
    onDragNodeEnd,
    onOpenNode: opener.openNode,
    onRelationshipCreate,
    onRelationshipUpdate: operations.onRelationshipUpdate,
    onRelationshipSelect: setSelectedRelationshipId,
  };

  const searching = searchText !== "";
  return (
    <AppOperationsContext.Provider value={operations}>
      <TooltipProvider>
        <div className="flex h-screen flex-col gap-4 p-4 text-[var(--text-primary)]">
          {/* The top bar goes here, above the main row. */}
          <div className="relative flex min-h-0 flex-1 gap-4">
            <ProjectSidebar
              projects={searching ? filteredProjects : projects}
              currentId={currentProject?.id ?? null}
              collapsed={sidebarCollapsed}
              isLoading={isLoading}
              searchEmpty={searching && filteredProjects.length === 0}
              onToggleCollapse={operations.toggleSidebar}
              onCreate={operations.openCreateProject}
              onSelect={selectProject}
              onRename={setRenameTarget}
              onDelete={setDeleteTarget}
            />
            {sidebarCollapsed ? <FloatingExpandButton side="left" onClick={() => setSidebarCollapsed(false)} /> : null}
            <main className="glass-panel shadow-glass min-w-0 flex-1 rounded-2xl p-3">
              <div ref={boardFrameRef} className="h-full w-full">
                <Board ref={boardRef} {...boardProps} />
              </div>
            </main>
            {/* The inspector goes here, at the right of the board; it folds away with inspectorCollapsed. */}
            {inspectorCollapsed ? (
              <FloatingExpandButton side="right" onClick={() => setInspectorCollapsed(false)} />
            ) : null}
          </div>
          {/* The status bar goes here, below the main row. */}

          <ProjectDialogs
            createOpen={createOpen}
            onCloseCreate={() => setCreateOpen(false)}
            renameTarget={renameTarget}
            onCloseRename={() => setRenameTarget(null)}
            deleteTarget={deleteTarget}
            onCloseDelete={() => setDeleteTarget(null)}
            onCreate={projectHandlers.create}
            onRename={projectHandlers.rename}
            onDelete={projectHandlers.remove}
          />
          <MissingFileDialog
            node={opener.missingNode}
            onOpenChange={(open) => !open && opener.setMissingNode(null)}
            onOpenFolder={opener.openLastKnownFolder}
          />
          <ConfirmDialog
            open={removeConfirmOpen}
            onOpenChange={setRemoveConfirmOpen}
            title="Remove nodes"
            description={REMOVAL_WARNING}
            confirmText="Remove"
            variant="destructive"
            onConfirm={confirmRemoveNodes}
          />
          <DotFileNotice open={dotNoticeOpen} onOpenChange={setDotNoticeOpen} />
          <BusyOverlay kind={busy} />
        </div>
      </TooltipProvider>
    </AppOperationsContext.Provider>
  );
}

