import { useCallback, useEffect, useRef, useState } from "react";
import type { TimelineChoices, TimelineDialogProps } from "../dialogs/TimelineDialog";
import type { TreeChoices, TreeDialogProps } from "../dialogs/TreeDialog";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import type { Node } from "../types";
import { clearAutoView, clearView, generateView, type ViewKind } from "./generatedViews";

/** Entries of a grown folder that could not become cards, and that folder's path. */
interface SkippedEntries {
  folder: string;
  paths: readonly string[];
}

const NOTHING_SKIPPED: SkippedEntries = { folder: "", paths: [] };

/** One dialog's open state and the folder card it was opened for. */
function useViewDialog(kind: ViewKind, onSkipped: (skipped: SkippedEntries) => void) {
  const [open, setOpen] = useState(false);
  // A ref, so a request takes the root of the moment it starts and keeps it.
  const root = useRef<Node | null>(null);

  const show = useCallback((folder: Node) => {
    root.current = folder;
    setOpen(true);
  }, []);
  const close = useCallback(() => {
    root.current = null;
    setOpen(false);
  }, []);
  const generate = useCallback(
    async (choices: TimelineChoices | TreeChoices) => {
      const projectId = useProjectStore.getState().currentProjectId;
      const folder = root.current;
      if (projectId == null || !folder) return;
      const skipped = await generateView(kind, projectId, folder.id, choices);
      close();
      if (skipped.length > 0) onSkipped({ folder: folder.filePath, paths: skipped });
    },
    [kind, close, onSkipped],
  );
  const onOpenChange = useCallback((next: boolean) => (next ? setOpen(true) : close()), [close]);
  return { open, show, generate, onOpenChange };
}

function whenProjectIsCurrent(run: (projectId: number, folder: Node) => Promise<void>) {
  return (folder: Node) => {
    const projectId = useProjectStore.getState().currentProjectId;
    if (projectId != null) void run(projectId, folder);
  };
}

const clearTimeline = whenProjectIsCurrent((projectId, folder) => clearView("timeline", projectId, folder.id));
const clearTree = whenProjectIsCurrent((projectId, folder) => clearView("tree", projectId, folder.id));
const clearBoth = whenProjectIsCurrent((projectId, folder) => clearAutoView(projectId, folder.id));

declare global {
  interface Window {
    __quilloryGeneratedViews?: {
      openTimelineDialog(nodeId: number): void;
      openTreeDialog(nodeId: number): void;
      clearTimelineView(nodeId: number): void;
      clearTreeView(nodeId: number): void;
      clearAutoView(nodeId: number): void;
    };
  }
}

/** The root's generated-view dialogs and the five operations of a folder card's menu. */
export function useGeneratedViews() {
  // Entries of the last generated view's folder that could not become cards, for the notice.
  const [skipped, setSkipped] = useState<SkippedEntries>(NOTHING_SKIPPED);
  const timeline = useViewDialog("timeline", setSkipped);
  const tree = useViewDialog("tree", setSkipped);

  const operations = {
    openTimelineDialog: timeline.show,
    openTreeDialog: tree.show,
    clearTimelineView: clearTimeline,
    clearTreeView: clearTree,
    clearAutoView: clearBoth,
  };

  // Under automation the operations are reachable by card id, as the folder card's menu reaches them.
  const latest = useRef(operations);
  latest.current = operations;
  useEffect(() => {
    if (typeof navigator === "undefined" || !navigator.webdriver) return;
    const byId = (run: (folder: Node) => void) => (nodeId: number) => {
      const folder = useNodeStore.getState().nodes.find((node) => node.id === nodeId);
      if (folder) run(folder);
    };
    const hook = {
      openTimelineDialog: byId((folder) => latest.current.openTimelineDialog(folder)),
      openTreeDialog: byId((folder) => latest.current.openTreeDialog(folder)),
      clearTimelineView: byId((folder) => latest.current.clearTimelineView(folder)),
      clearTreeView: byId((folder) => latest.current.clearTreeView(folder)),
      clearAutoView: byId((folder) => latest.current.clearAutoView(folder)),
    };
    window.__quilloryGeneratedViews = hook;
    return () => {
      if (window.__quilloryGeneratedViews === hook) delete window.__quilloryGeneratedViews;
    };
  }, []);

  const timelineDialog: TimelineDialogProps = {
    open: timeline.open,
    onOpenChange: timeline.onOpenChange,
    onGenerate: (choices) => void timeline.generate(choices),
  };
  const treeDialog: TreeDialogProps = {
    open: tree.open,
    onOpenChange: tree.onOpenChange,
    onGenerate: (choices) => void tree.generate(choices),
  };
  const skippedNotice = { ...skipped, onClose: () => setSkipped(NOTHING_SKIPPED) };
  return { operations, timelineDialog, treeDialog, skippedNotice };
}
