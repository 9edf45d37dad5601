import type Konva from "konva";
import { useCallback, useRef, type RefObject } from "react";
import { drawPendingNow } from "../view/layerPainting";
import type { BoardViewState } from "../view/useBoardView";
import { screenToBoard, type Point } from "../view/viewMath";

/**
 * Where the pointer is over the board. `noteTargets` is told its board point, so that in plain detail
 * the card or arrow under it is put into the scene.
 */
export function useStagePointer(
  stageRef: RefObject<Konva.Stage | null>,
  { paintedRef, onScreen }: Pick<BoardViewState, "paintedRef" | "onScreen">,
  noteTargets: (point: Point | null, now?: boolean) => boolean,
) {
  // The last pointer position over the stage, in pixels of the container (for the zoom keys).
  const pointerRef = useRef<Point | null>(null);
  const notePointer = useCallback(() => {
    const pointer = stageRef.current?.getPointerPosition();
    if (pointer) pointerRef.current = onScreen(pointer);
    noteTargets(pointer ? screenToBoard(paintedRef.current, pointer) : null);
  }, [noteTargets, onScreen, paintedRef, stageRef]);
  // Before a press reaches the scene: in plain detail the card or arrow under it is put into the
  // scene, and whatever waits to be drawn is drawn, so that the press hits what it was aimed at.
  const pressAt = useCallback(
    (event: MouseEvent) => {
      const stage = stageRef.current;
      if (!stage) return;
      stage.setPointersPositions(event);
      const pointer = stage.getPointerPosition();
      if (pointer) noteTargets(screenToBoard(paintedRef.current, pointer), true);
      drawPendingNow(stage);
    },
    [noteTargets, paintedRef, stageRef],
  );
  // The board point under a window event.
  const boardPointOf = useCallback(
    (event: MouseEvent): Point | null => {
      const stage = stageRef.current;
      stage?.setPointersPositions(event);
      const pointer = stage?.getPointerPosition();
      return pointer ? screenToBoard(paintedRef.current, pointer) : null;
    },
    [paintedRef, stageRef],
  );
  const setCursor = useCallback(
    (cursor: string) => {
      const container = stageRef.current?.container();
      if (container) container.style.cursor = cursor;
    },
    [stageRef],
  );
  return { pointerRef, notePointer, pressAt, boardPointOf, setCursor };
}
