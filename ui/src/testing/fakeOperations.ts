// Root operations for tests of actions and panels: every operation a spy, the state readers answer
// the fields of `state`, which a test may change between calls.
import { vi } from "vitest";
import type { AppOperations } from "../shared/appOperations";
import type { Id } from "../types";

export interface FakeRootState {
  currentProjectId: Id | null;
  selectedNodeIds: Set<Id>;
  selectedRelationshipId: Id | null;
  snapToGrid: boolean;
  alignmentGuides: boolean;
  gridVisible: boolean;
}

export function fakeOperations(overrides: Partial<AppOperations> = {}) {
  const state: FakeRootState = {
    currentProjectId: null,
    selectedNodeIds: new Set(),
    selectedRelationshipId: null,
    snapToGrid: false,
    alignmentGuides: true,
    gridVisible: true,
  };
  const operations = {
    openCreateProject: vi.fn(),
    toggleSidebar: vi.fn(),
    toggleInspector: vi.fn(),
    onToggleGrid: vi.fn(),
    onZoomIn: vi.fn(),
    onZoomOut: vi.fn(),
    onZoomFit: vi.fn(),
    onSelectNodes: vi.fn(),
    selectNodesKeepingHighlight: vi.fn(),
    clearSelection: vi.fn(),
    onOpenNode: vi.fn(),
    onRevealNode: vi.fn(),
    onRenameNode: vi.fn(),
    onDeleteNodes: vi.fn(),
    onRelationshipUpdate: vi.fn(),
    onDeleteRelationship: vi.fn(),
    onUndo: vi.fn(),
    onRedo: vi.fn(),
    onRelationshipSelect: vi.fn((id: Id | null) => {
      state.selectedRelationshipId = id;
    }),
    toggleSnapToGrid: vi.fn(),
    toggleAlignmentGuides: vi.fn(),
    showShortcuts: vi.fn(),
    getCurrentProjectId: () => state.currentProjectId,
    getSelectedNodeIds: () => state.selectedNodeIds,
    getSelectedRelationshipId: () => state.selectedRelationshipId,
    isSnapToGrid: () => state.snapToGrid,
    isAlignmentGuides: () => state.alignmentGuides,
    isGridVisible: () => state.gridVisible,
    ...overrides,
  } satisfies AppOperations;
  return { operations, state };
}
