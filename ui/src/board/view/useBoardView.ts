import type Konva from "konva";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { Viewport } from "../../types";
import { VIEW_ANIMATION_MS, VIEW_SETTLE_MS } from "./constants";
import { needsRedraw } from "./culling";
import { drawStaleHits, paintScenesNow } from "./layerPainting";
import { ReportedViews } from "./reportedViews";
import type { ElementSize } from "./useElementSize";
import { animatedView, sameView, visibleArea, type Point } from "./viewMath";
import { applyTransform, cssTransform, transformBetween } from "./viewTransform";
import { ViewSettler } from "./viewSettler";

/** What the view reads of the board's latest props: the view they ask for and who hears of changes. */
export interface LatestViewProps {
  readonly current: {
    viewport: Viewport;
    onViewportChange?(viewport: Viewport, moving?: boolean): void;
  };
}

/**
 * The board's view and its painting. There are three views. The local view (viewRef) follows the
 * input and is changed directly by gestures and animations. `view` is the one the scene is built for
 * (drawnRef as soon as it is asked for); `paintedRef` the one its canvases show. While the local view
 * runs ahead during a gesture, the painted canvases are only moved and scaled on the screen (a CSS
 * transform on the stage's element); the scene is drawn again once the view rests, or earlier when
 * the moved drawing would leave too much of the container bare or no longer look sharp. A full
 * drawing of a large board takes far longer than a frame.
 */
export function useBoardView(stageRef: RefObject<Konva.Stage | null>, size: ElementSize, latest: LatestViewProps) {
  const sizeRef = useRef(size);
  sizeRef.current = size;
  const [view, setDrawnView] = useState<Viewport>(latest.current.viewport);
  const viewRef = useRef(view);
  const drawnRef = useRef(view);
  const paintedRef = useRef(view);
  const drawView = useCallback((next: Viewport) => {
    drawnRef.current = next;
    setDrawnView(next);
  }, []);
  const applyLiveView = useCallback(() => {
    const element = stageRef.current?.container();
    if (element) element.style.transform = cssTransform(transformBetween(paintedRef.current, viewRef.current));
  }, [stageRef]);
  // Draws the scene for a view in this frame (React and the canvases both), without the hit canvases.
  const paintNow = useCallback(
    (next: Viewport) => {
      flushSync(() => drawView(next));
      const stage = stageRef.current;
      if (stage) paintScenesNow(stage);
      paintedRef.current = next;
      applyLiveView();
    },
    [applyLiveView, drawView, stageRef],
  );
  // Reports the view a gesture rests at, when its steps were reported as moving.
  const reportRestRef = useRef(() => {});
  const settler = useMemo(
    () =>
      new ViewSettler(() => {
        if (!sameView(paintedRef.current, viewRef.current)) paintNow(viewRef.current);
        const stage = stageRef.current;
        if (stage) drawStaleHits(stage);
        reportRestRef.current();
      }, VIEW_SETTLE_MS),
    [paintNow, stageRef],
  );
  useEffect(() => () => settler.cancel(), [settler]);
  const setView = useCallback(
    (next: Viewport) => {
      viewRef.current = next;
      applyLiveView();
      const { width, height } = sizeRef.current;
      if (needsRedraw(visibleArea(drawnRef.current, width, height), visibleArea(next, width, height))) {
        paintNow(next);
      }
      settler.changed();
    },
    [applyLiveView, paintNow, settler],
  );
  const setViewNow = useCallback(
    (next: Viewport) => {
      viewRef.current = next;
      settler.cancel();
      drawView(next);
      applyLiveView();
    },
    [applyLiveView, drawView, settler],
  );
  // The stage paints a new drawn view on the next animation frame (its draw was requested during
  // the commit, before this effect); from that frame on the transform is relative to it.
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => {
      paintedRef.current = view;
      applyLiveView();
    });
    return () => cancelAnimationFrame(frame);
  }, [view, applyLiveView]);
  // Before a press reaches the scene, the scene is brought to the local view at once, so that
  // hit tests, card drags and handles work on what is shown.
  const drawNow = useCallback(() => {
    const stage = stageRef.current;
    if (!stage) return;
    if (!sameView(paintedRef.current, viewRef.current)) {
      settler.cancel();
      paintNow(viewRef.current);
    }
    drawStaleHits(stage);
    reportRestRef.current();
  }, [paintNow, settler, stageRef]);
  // A pointer position of the stage (on its painted canvases) in pixels of the container as the
  // local view shows it.
  const onScreen = useCallback(
    (stagePoint: Point) => applyTransform(transformBetween(paintedRef.current, viewRef.current), stagePoint),
    [],
  );

  const reported = useRef(new ReportedViews());
  const movingReported = useRef(false);
  const { zoom, pan, gridVisible } = latest.current.viewport;
  useEffect(() => {
    const input = { zoom, pan: { x: pan.x, y: pan.y }, gridVisible };
    if (reported.current.takeEcho(input, performance.now())) return;
    movingReported.current = false;
    if (!sameView(input, viewRef.current)) setViewNow(input);
  }, [zoom, pan.x, pan.y, gridVisible, setViewNow]);

  // Steps of a wheel zoom or of a scripted gesture are reported as moving, which spares the root a
  // rendering on every frame; the view they rest at is reported once more when the board settles.
  const report = useCallback(
    (next: Viewport, moving = false) => {
      movingReported.current = moving;
      reported.current.note(next, performance.now());
      latest.current.onViewportChange?.(next, moving);
    },
    [latest],
  );
  reportRestRef.current = () => {
    if (movingReported.current) report(viewRef.current);
  };

  const animateTo = useCallback(
    (target: Viewport) => {
      const from = { ...viewRef.current, pan: { ...viewRef.current.pan } };
      const started = performance.now();
      const frame = (now: number) => {
        const step = animatedView(from, target, now - started, VIEW_ANIMATION_MS);
        setView(step.view);
        if (step.done) {
          report(target);
          settler.flush();
        } else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    },
    [report, setView, settler],
  );
  // Ends a gesture: the view it rests at is drawn now rather than after the settling time.
  const settleNow = useCallback(() => settler.flush(), [settler]);
  // The view as the board shows it now, for controls that follow it outside the scene.
  const liveView = useCallback(() => viewRef.current, []);

  return { view, viewRef, paintedRef, sizeRef, setView, report, animateTo, settleNow, drawNow, onScreen, liveView };
}

export type BoardViewState = ReturnType<typeof useBoardView>;
