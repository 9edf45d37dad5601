import type Konva from "konva";
import { useEffect, useImperativeHandle, useMemo, useRef, type ForwardedRef, type RefObject } from "react";
import type { AppOperations } from "../shared/appOperations";
import type { Id, Viewport } from "../types";
import type { BoardHandle, LatestProps } from "./boardProps";
import { installBoardTestHook } from "./boardTestHook";
import type { BoardViewState } from "./view/useBoardView";
import { centreOnCard, fitView } from "./view/viewMath";

interface HandleSources {
  stageRef: RefObject<Konva.Stage | null>;
  containerRef: RefObject<HTMLDivElement | null>;
  boardView: BoardViewState;
  zoomBy(factor: number): void;
  handleExternalDrop: BoardHandle["handleExternalDrop"];
  exportCanvas: BoardHandle["exportCanvas"];
  /** the root's own operations (rename, removal, undo), for the automation scene reader */
  rootOperations: AppOperations | null;
}

/**
 * The board's handle given to the root (drops the window hands over, zoom to fit, panning to a card,
 * export), and under automation the scene reader with the root's own operations. Returns the
 * handle, which the board's zoom-to-fit button uses as well.
 */
export function useBoardHandle(ref: ForwardedRef<BoardHandle>, latest: LatestProps, sources: HandleSources): BoardHandle {
  const { stageRef, containerRef, boardView, zoomBy, handleExternalDrop, exportCanvas } = sources;
  const { viewRef, sizeRef, animateTo, setView, report } = boardView;
  const rootOperations = useRef(sources.rootOperations);
  rootOperations.current = sources.rootOperations;

  const handle = useMemo<BoardHandle>(
    () => ({
      handleExternalDrop,
      zoomToFit() {
        const { width, height } = sizeRef.current;
        const target = fitView(latest.current.nodes, width, height, viewRef.current.gridVisible);
        if (target) animateTo(target);
      },
      panToNode(id) {
        const card = latest.current.nodes.find((node) => node.id === id);
        const { width, height } = sizeRef.current;
        const target = card && centreOnCard(viewRef.current, card, width, height);
        if (target) animateTo(target);
      },
      exportCanvas,
    }),
    [animateTo, exportCanvas, handleExternalDrop, latest, sizeRef, viewRef],
  );
  useImperativeHandle(ref, () => handle, [handle]);

  useEffect(
    () =>
      installBoardTestHook({
        operations: handle,
        view: () => viewRef.current,
        container: () => containerRef.current,
        stage: () => stageRef.current,
        nodes: () => latest.current.nodes,
        relationships: () => latest.current.relationships,
        setView: (next: Viewport) => {
          setView(next);
          report(next, true);
        },
        zoomBy,
        rename: (id: Id, name: string) => {
          const node = latest.current.nodes.find((candidate) => candidate.id === id);
          if (node) rootOperations.current?.onRenameNode(node, name);
        },
        requestDelete: (ids: Id[]) => {
          latest.current.onSelectNodes?.(ids, false);
          rootOperations.current?.onDeleteNodes(ids);
        },
        undo: () => rootOperations.current?.onUndo(),
        redo: () => rootOperations.current?.onRedo(),
      }),
    [containerRef, handle, latest, report, setView, stageRef, viewRef, zoomBy],
  );
  return handle;
}
