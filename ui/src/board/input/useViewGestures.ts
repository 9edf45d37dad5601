import type Konva from "konva";
import { useCallback, useEffect, useRef, useState, type MutableRefObject, type RefObject } from "react";
import type { LatestProps } from "../boardProps";
import { boardKeyAction, isDialogTarget, isTextEntryTarget } from "./boardKeys";
import { DRAG_START_DISTANCE, KEY_ZOOM_FACTOR } from "../view/constants";
import type { BoardViewState } from "../view/useBoardView";
import { wheelZoomFactor, zoomAround, type Point } from "../view/viewMath";

interface Panning {
  press: Point;
  last: Point;
  startPan: Point;
  onEmpty: boolean;
}

/**
 * Moving the view by hand: panning from a press on the empty board or with Space held, zooming by
 * the wheel, a pinch and the zoom keys around the pointer, and the grid key.
 */
export function useViewGestures(
  stageRef: RefObject<Konva.Stage | null>,
  { viewRef, setView, report, settleNow }: BoardViewState,
  pointerRef: MutableRefObject<Point | null>,
  notePointer: () => void,
  latest: LatestProps,
) {
  const [spaceHeld, setSpaceHeld] = useState(false);
  const spaceRef = useRef(false);
  const panning = useRef<Panning | null>(null);
  const pinchDistance = useRef<number | null>(null);

  const zoomBy = useCallback(
    (factor: number) => {
      const anchor = pointerRef.current ?? { x: 0, y: 0 };
      const next = zoomAround(viewRef.current, factor, anchor);
      setView(next);
      report(next, true);
    },
    [pointerRef, report, setView, viewRef],
  );

  // Panning: the board follows the pointer until the button is released or the pointer leaves the board.
  const panMove = useCallback(
    (event: MouseEvent) => {
      const pan = panning.current;
      if (!pan) return;
      pan.last = { x: event.clientX, y: event.clientY };
      const shifted = { x: pan.startPan.x + pan.last.x - pan.press.x, y: pan.startPan.y + pan.last.y - pan.press.y };
      setView({ ...viewRef.current, pan: shifted });
    },
    [setView, viewRef],
  );
  const endPanRef = useRef<() => void>(() => {});
  const endPanOnRelease = useCallback(() => endPanRef.current(), []);
  const endPan = useCallback(() => {
    const pan = panning.current;
    if (!pan) return;
    panning.current = null;
    window.removeEventListener("mousemove", panMove, true);
    window.removeEventListener("mouseup", endPanOnRelease, true);
    const next = viewRef.current;
    settleNow();
    // The end of the pan and the end of the board's drag each report the view.
    report(next);
    report(next);
    const moved = Math.hypot(pan.last.x - pan.press.x, pan.last.y - pan.press.y);
    if (pan.onEmpty && moved < DRAG_START_DISTANCE) {
      latest.current.onSelectNodes?.([], false);
      latest.current.onRelationshipSelect?.(null);
    }
  }, [endPanOnRelease, latest, panMove, report, settleNow, viewRef]);
  endPanRef.current = endPan;

  const onStageMouseDown = (e: Konva.KonvaEventObject<MouseEvent>) => {
    const stage = stageRef.current;
    if (!stage || e.evt.button !== 0 || panning.current) return;
    const onEmpty = e.target === stage || e.target.getLayer()?.name() === "grid";
    if (!onEmpty && !spaceRef.current) return;
    const press = { x: e.evt.clientX, y: e.evt.clientY };
    panning.current = { press, last: press, startPan: { ...viewRef.current.pan }, onEmpty };
    window.addEventListener("mousemove", panMove, true);
    window.addEventListener("mouseup", endPanOnRelease, true);
  };

  // Keys of the board; keys typed into text fields are theirs.
  useEffect(() => {
    const down = (event: KeyboardEvent) => {
      if (isTextEntryTarget(event.target)) return;
      if (event.code === "Space") {
        if (isDialogTarget(event.target)) return;
        event.preventDefault();
        spaceRef.current = true;
        setSpaceHeld(true);
        return;
      }
      const action = boardKeyAction(event);
      if (!action) return;
      event.preventDefault();
      if (action === "zoom-in") zoomBy(KEY_ZOOM_FACTOR);
      else if (action === "zoom-out") zoomBy(1 / KEY_ZOOM_FACTOR);
      else latest.current.onToggleGrid?.();
    };
    const up = (event: KeyboardEvent) => {
      if (isTextEntryTarget(event.target) || event.code !== "Space") return;
      spaceRef.current = false;
      setSpaceHeld(false);
      endPan();
    };
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    return () => {
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
    };
  }, [endPan, latest, zoomBy]);

  const onWheel = (e: Konva.KonvaEventObject<WheelEvent>) => {
    e.evt.preventDefault();
    notePointer();
    const factor = wheelZoomFactor(e.evt.deltaY);
    if (factor !== null) zoomBy(factor);
  };
  const onTouchMove = (e: Konva.KonvaEventObject<TouchEvent>) => {
    notePointer();
    const touches = e.evt.touches;
    if (touches.length < 2) return;
    const distance = Math.hypot(touches[0].pageX - touches[1].pageX, touches[0].pageY - touches[1].pageY);
    if (pinchDistance.current && distance > 0) zoomBy(distance / pinchDistance.current);
    pinchDistance.current = distance;
  };
  const onTouchEnd = () => {
    pinchDistance.current = null;
  };

  return {
    spaceHeld,
    /** Space is down: presses pan rather than reach cards and arrows */
    spaceRef,
    zoomBy,
    endPan,
    stageHandlers: { onMouseDown: onStageMouseDown, onWheel, onTouchMove, onTouchEnd },
  };
}
