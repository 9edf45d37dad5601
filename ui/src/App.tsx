import { useCallback, useRef, useState } from "react";
import "./actions";
import { runAction } from "./actions/registry";
import { criticalColor } from "./analysis/criticalPath";
import { FloatingExpandButton } from "./app/FloatingExpandButton";
import { type AppOperations, AppOperationsContext } from "./shared/appOperations";
import { useActionSurfaces } from "./app/useActionSurfaces";
import { useAnalysisOverlays } from "./app/useAnalysisOverlays";
import { useBoardSearch } from "./app/useBoardSearch";
import { useCardActions } from "./app/useCardActions";
import { useDebouncedViewportStore } from "./app/useDebouncedViewportStore";
import { useExport } from "./app/useExport";
import { useFileOpener } from "./app/useFileOpener";
import { useFollowCurrentProject } from "./app/useFollowCurrentProject";
import { useGeneratedViews } from "./app/useGeneratedViews";
import { useProjectPackage } from "./app/useProjectPackage";
import { useProjectHandlers } from "./app/useProjectHandlers";
import { useSelectionPruning } from "./app/useSelectionPruning";
import { useInspector } from "./app/useInspector";
import { usePreferencesDialog } from "./app/usePreferencesDialog";
import { useSavesBeforeExit } from "./app/useSavesBeforeExit";
import { useStartup } from "./app/useStartup";
import { windowPointToBoard, zoomedIn, zoomedOut } from "./app/viewport";
import { Board, type BoardHandle, type BoardProps } from "./board/Board";
import { BusyOverlay } from "./dialogs/BusyOverlay";
import { REMOVAL_WARNING } from "./dialogs/DeleteProjectDialog";
import { DotFileNotice } from "./dialogs/DotFileNotice";
import { PackageFilesNotice } from "./dialogs/PackageFilesNotice";
import { SkippedNamesNotice } from "./dialogs/SkippedNamesNotice";
import { TimelineDialog } from "./dialogs/TimelineDialog";
import { TreeDialog } from "./dialogs/TreeDialog";
import { ExportProjectDialog } from "./package/ExportProjectDialog";
import { ExportDialog } from "./export/ExportDialog";
import { MissingFileDialog } from "./dialogs/MissingFileDialog";
import { ProjectDialogs } from "./dialogs/ProjectDialogs";
import { ConfirmDialog, TooltipProvider } from "./kit";
import { KeyboardShortcutsDialog } from "./panels/KeyboardShortcutsDialog";
import { InspectorPanel } from "./panels/InspectorPanel";
import { ProjectSidebar } from "./panels/ProjectSidebar";
import { StatusBar } from "./panels/StatusBar";
import { TopBar } from "./panels/TopBar";
import { PreferencesDialog } from "./preferences/PreferencesDialog";
import { SearchHelpDialog } from "./search/SearchHelpDialog";
import { useNodeStore } from "./stores/nodeStore";
import { usePreferencesStore } from "./stores/preferencesStore";
import { useProcessingStore } from "./stores/processingStore";
import { selectCurrentProject, useProjectStore } from "./stores/projectStore";
import { useRelationshipStore } from "./stores/relationshipStore";
import { useUndoStore } from "./stores/undoStore";
import { DEFAULT_VIEWPORT, type FileDropPayload, type Id, type Project, type Viewport } from "./types";

const SWITCHING_VEIL_MS = 150;
const EMPTY_SET: Set<Id> = new Set();

const currentProjectId = () => useProjectStore.getState().currentProjectId;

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
  const lastAction = useUndoStore((s) => s.lastAction);

  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [inspectorCollapsed, setInspectorCollapsed] = useState(false);
  const [viewport, setViewportState] = useState<Viewport>(DEFAULT_VIEWPORT);
  const [selectedNodeIds, setSelectedNodeIds] = useState<Set<Id>>(EMPTY_SET);
  const [selectedRelationshipId, setSelectedRelationshipId] = useState<Id | null>(null);
  const [snapToGrid, setSnapToGrid] = useState(false);
  const [alignmentGuides, setAlignmentGuides] = useState(true);
  const [createOpen, setCreateOpen] = useState(false);
  const [renameTarget, setRenameTarget] = useState<Project | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<Project | null>(null);
  const [removeConfirmOpen, setRemoveConfirmOpen] = useState(false);
  const [dotNoticeOpen, setDotNoticeOpen] = useState(false);
  const [skippedDropPaths, setSkippedDropPaths] = useState<readonly string[]>([]);

  const viewportRef = useRef(viewport);
  const selectionRef = useRef(selectedNodeIds);
  selectionRef.current = selectedNodeIds;
  const boardRef = useRef<BoardHandle>(null);
  const exporting = useExport(boardRef);
  const projectPackage = useProjectPackage();
  const busy = useProcessingStore((state) => state.overlay);
  const generatedViews = useGeneratedViews();
  const boardFrameRef = useRef<HTMLDivElement>(null);
  const lastStoredView = useRef(new Map<Id, Viewport>());

  const setViewport = useCallback((next: Viewport) => {
    viewportRef.current = next;
    setViewportState(next);
  }, []);
  const storeViewport = useDebouncedViewportStore(lastStoredView);
  const opener = useFileOpener();
  const projectHandlers = useProjectHandlers({ setSnapToGrid, setAlignmentGuides });
  const preferences = usePreferencesDialog();

  const onHiddenFiles = useCallback(() => setDotNoticeOpen(true), []);
  const cards = useCardActions({ selection: selectionRef, setSelection: setSelectedNodeIds, onHiddenFiles });
  const { forgetDrag } = cards;
  const inspector = useInspector({ selectedNodeIds, relationships, currentProjectId: currentProject?.id ?? null });
  const { highlightOff } = inspector;

  const clearSelection = useCallback(() => {
    highlightOff();
    setSelectedNodeIds(EMPTY_SET);
    setSelectedRelationshipId(null);
    forgetDrag();
  }, [forgetDrag, highlightOff]);

  // Another project's selection must never reach this project's deletions.
  useFollowCurrentProject(setViewport, clearSelection, lastStoredView);
  useSelectionPruning({
    nodes,
    relationships,
    selection: selectionRef,
    setSelectedNodeIds,
    selectedRelationshipId,
    setSelectedRelationshipId,
    onSelectionEmptied: highlightOff,
  });

  const onViewportChange = useCallback(
    (next: Viewport, moving = false) => {
      // The board already shows a moving view; the root renders again for the view it rests at.
      if (moving) viewportRef.current = next;
      else setViewport(next);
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

  useStartup({
    onFileDrop(payload: FileDropPayload) {
      const paths = payload.paths ?? [];
      // The rest of the drop is added as usual.
      if (payload.skippedPaths?.length) setSkippedDropPaths(payload.skippedPaths);
      if (boardRef.current && payload.position) {
        boardRef.current.handleExternalDrop(paths, payload.position);
        return;
      }
      // A drop that reports no position lands at the board's origin.
      const position = payload.position;
      const frame = boardFrameRef.current?.getBoundingClientRect();
      const point =
        position && frame
          ? windowPointToBoard(position, window.devicePixelRatio, frame, viewportRef.current)
          : { x: position?.x ?? 0, y: position?.y ?? 0 };
      void cards.handleDropFiles(paths, point);
    },
  });

  useSavesBeforeExit();

  const onSelectNodes = useCallback((ids: Id[], additive: boolean) => {
    highlightOff();
    setSelectedNodeIds((previous) => {
      if (!additive) return new Set(ids);
      const next = new Set(previous);
      for (const id of ids) {
        if (next.has(id)) next.delete(id);
        else next.add(id);
      }
      return next;
    });
  }, [highlightOff]);

  const onDeleteNodes = useCallback((ids: Id[]) => {
    console.log("[app] requestDeleteNodes", ids);
    if (ids.length > 0) setRemoveConfirmOpen(true);
  }, []);

  const onUndo = () => void useUndoStore.getState().undo();
  const onRedo = () => void useUndoStore.getState().redo();

  const clearAll = useCallback(() => {
    highlightOff();
    setSelectedNodeIds(EMPTY_SET);
    setSelectedRelationshipId(null);
  }, [highlightOff]);

  const search = useBoardSearch({
    panToNode: (id) => boardRef.current?.panToNode(id),
    onBoardSearch: highlightOff,
  });
  const analysis = useAnalysisOverlays();

  const operationsRef = useRef<AppOperations | null>(null);
  const surfaces = useActionSurfaces(operationsRef);

  const operations: AppOperations = {
    openCreateProject: () => setCreateOpen(true),
    toggleSidebar: () => setSidebarCollapsed((collapsed) => !collapsed),
    toggleInspector: () => setInspectorCollapsed((collapsed) => !collapsed),
    onToggleGrid,
    onZoomIn,
    onZoomOut,
    onZoomFit,
    onSelectNodes,
    selectNodesKeepingHighlight: (ids) => setSelectedNodeIds(new Set(ids)),
    clearSelection: clearAll,
    onOpenNode: opener.openNode,
    onRevealNode: opener.revealNode,
    onRenameNode: cards.renameNode,
    onDeleteNodes,
    onRelationshipUpdate: (id, patch) => void useRelationshipStore.getState().updateRelationship(id, patch),
    onDeleteRelationship: (id) => void useRelationshipStore.getState().deleteRelationship(id),
    onUndo,
    onRedo,
    clearSearch: search.clearSearch,
    showSearchHelp: search.showSearchHelp,
    openPreferences: preferences.openPreferences,
    toggleCritical: analysis.toggleCritical,
    togglePrivilege: analysis.togglePrivilege,
    openExport: exporting.openExport,
    ...projectPackage.operations,
    ...generatedViews.operations,
    onRelationshipSelect: setSelectedRelationshipId,
    toggleSnapToGrid: () => setSnapToGrid((on) => !on),
    toggleAlignmentGuides: () => setAlignmentGuides((on) => !on),
    showShortcuts: surfaces.showShortcuts,
    getCurrentProjectId: () => selectCurrentProject(useProjectStore.getState())?.id ?? null,
    getSelectedNodeIds: () => selectionRef.current,
    getSelectedRelationshipId: () => selectedRelationshipId,
    isSnapToGrid: () => snapToGrid,
    isAlignmentGuides: () => alignmentGuides,
    isGridVisible: () => viewportRef.current.gridVisible,
  };
  operationsRef.current = operations;

  const boardProps: BoardProps = {
    project: currentProject,
    isSwitching,
    viewport,
    nodes,
    relationships,
    selectedNodeIds,
    selectedRelationshipId,
    // A board search's highlight takes precedence over the inspector's.
    highlightNodeIds: search.highlightNodeIds ?? inspector.highlightNodeIds,
    highlightRelationshipIds: search.highlightRelationshipIds,
    searchFocusNodeId: search.searchFocusNodeId,
    criticalScores: analysis.criticalScores,
    criticalColour: criticalColor,
    privilegeMatches: analysis.privilegeMatches,
    alignmentGuides,
    snapToGrid,
    arrowThickness,
    arrowLabelFontSize,
    onViewportChange,
    onToggleGrid,
    onDropFiles: (paths, point) => void cards.handleDropFiles(paths, point),
    onSelectNodes,
    onDragNodeStart: cards.onDragNodeStart,
    onDragNodeMove: cards.onDragNodeMove,
    onDragNodeEnd: cards.onDragNodeEnd,
    onOpenNode: opener.openNode,
    onRelationshipCreate: cards.createRelationship,
    onRelationshipUpdate: operations.onRelationshipUpdate,
    onRelationshipSelect: setSelectedRelationshipId,
  };

  // While the box holds text the sidebar lists the projects of the last "project:" filter.
  const searching = search.searchValue !== "";
  return (
    <AppOperationsContext.Provider value={operations}>
      <TooltipProvider>
        <div className="flex h-screen flex-col gap-4 p-4 text-[var(--text-primary)]">
          <TopBar {...search} />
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
            <InspectorPanel
              collapsed={inspectorCollapsed}
              onToggle={operations.toggleInspector}
              selectedNodes={nodes.filter((node) => selectedNodeIds.has(node.id))}
              allNodes={nodes}
              relationships={relationships}
              project={currentProject}
              onRenameNode={operations.onRenameNode}
              onOpenFile={opener.openNode}
              onRevealFile={opener.revealNode}
              onSelectNode={(id) => onSelectNodes([id], false)}
              {...inspector}
            />
            {inspectorCollapsed ? (
              <FloatingExpandButton side="right" onClick={() => setInspectorCollapsed(false)} />
            ) : null}
          </div>
          <StatusBar
            nodeCount={nodes.length}
            relationshipCount={relationships.length}
            selectedCount={selectedNodeIds.size}
            lastAction={lastAction}
            onOpenPreferences={() => void runAction("openPreferences")}
          />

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
            onConfirm={cards.removeSelectedNodes}
          />
          <DotFileNotice open={dotNoticeOpen} onOpenChange={setDotNoticeOpen} />
          <SkippedNamesNotice source="drop" paths={skippedDropPaths} onClose={() => setSkippedDropPaths([])} />
          <SkippedNamesNotice source="view" {...generatedViews.skippedNotice} />
          <PackageFilesNotice {...projectPackage.filesNotice} />
          <SearchHelpDialog open={search.searchHelpOpen} onOpenChange={search.onSearchHelpOpenChange} />
          <ExportDialog {...exporting.dialog} />
          <ExportProjectDialog {...projectPackage.exportDialog} />
          <TimelineDialog {...generatedViews.timelineDialog} />
          <TreeDialog {...generatedViews.treeDialog} />
          <KeyboardShortcutsDialog open={surfaces.shortcutsOpen} onOpenChange={surfaces.setShortcutsOpen} />
          <PreferencesDialog open={preferences.preferencesOpen} onOpenChange={preferences.setPreferencesOpen} />
          <BusyOverlay kind={busy} progress={projectPackage.progress} />
        </div>
      </TooltipProvider>
    </AppOperationsContext.Provider>
  );
}

