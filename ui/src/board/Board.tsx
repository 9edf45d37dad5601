import type Konva from "konva";
import {
  forwardRef,
  useCallback,
  useContext,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type DragEvent as ReactDragEvent,
  type MouseEvent as ReactMouseEvent,
} from "react";
import { flushSync } from "react-dom";
import { Arrow, Layer, Line, Stage, Text } from "react-konva";
import { AppOperationsContext } from "../shared/appOperations";
import { Spinner } from "../kit/Spinner";
import { usePreferencesStore } from "../stores/preferencesStore";
import type { NewRelationshipArgs, RelationshipPatch } from "../stores/relationshipStore";
import type { Id, Node, Project, Relationship, Viewport } from "../types";
import { findAlignmentGuide, type AlignmentGuide } from "./alignmentGuides";
import { boardKeyAction, isDialogTarget, isTextEntryTarget } from "./boardKeys";
import type { AnchorName } from "./CardAnchors";
import {
  DRAG_START_DISTANCE,
  KEY_ZOOM_FACTOR,
  VIEW_ANIMATION_MS,
  VIEW_SETTLE_MS,
} from "./constants";
import { cardAtPoint, edgePoint } from "./edgeGeometry";
import { FileNodesLayer } from "./FileNodesLayer";
import { LabelPicker, type LabelPickerState } from "./LabelPicker";
import { PrivilegeShields } from "./PrivilegeShields";
import { RelationshipArrows } from "./RelationshipArrows";
import { RelationshipHandle } from "./RelationshipHandle";
import { installBoardTestHook } from "./boardTestHook";
import { newRelationshipArgs } from "./relationshipRequest";
import { useElementSize } from "./useElementSize";
import { useRecentLabels } from "./useRecentLabels";
import {
  animatedView,
  centreOnCard,
  fitView,
  sameView,
  screenToBoard,
  visibleArea,
  wheelZoomFactor,
  windowPointToPagePoint,
  zoomAround,
  type Point,
} from "./viewMath";
import { GridLayer } from "./GridLayer";
import { drawnArea, needsRedraw } from "./culling";
import { installCpuBackedCanvases } from "./canvasBacking";
import { drawPendingNow, drawStaleHits, paintScenesNow } from "./layerPainting";
import { applyTransform, cssTransform, transformBetween } from "./viewTransform";
import { ViewSettler } from "./viewSettler";
import { useLevelOfDetail } from "./useLevelOfDetail";
import { BoardPageControls } from "./BoardPageControls";
import { useBoardPageControls } from "./useBoardPageControls";
import type { CanvasExportOptions, CanvasImage } from "../export/exportOptions";
import { animationFrame, prepareExport, renderStageImage, type ExportOverrides } from "../export/stageImage";

installCpuBackedCanvases();

export interface BoardHandle {
  handleExternalDrop(paths: string[], windowPoint: Point): void;
  zoomToFit(): void;
  panToNode(id: Id): void;
  /** Renders the whole board into an image; fails with "Stage not ready" before the stage exists. */
  exportCanvas(options: CanvasExportOptions): Promise<CanvasImage>;
}

export interface BoardProps {
  project?: Project | null;
  isSwitching?: boolean;
  viewport: Viewport;
  nodes: Node[];
  relationships: Relationship[];
  selectedNodeIds: ReadonlySet<Id>;
  selectedRelationshipId?: Id | null;
  highlightNodeIds?: ReadonlySet<Id> | null;
  highlightRelationshipIds?: ReadonlySet<Id>;
  searchFocusNodeId?: Id | null;
  criticalScores?: ReadonlyMap<Id, number> | null;
  criticalColour?: (score: number) => string;
  privilegeMatches?: ReadonlyMap<Id, boolean> | null;
  alignmentGuides?: boolean;
  snapToGrid?: boolean;
  arrowThickness?: number;
  arrowLabelFontSize?: number;
  /** `moving`: a step of a gesture that goes on; the view it rests at is reported again without it */
  onViewportChange?(viewport: Viewport, moving?: boolean): void;
  onToggleGrid?(): void;
  onDropFiles?(paths: string[], point: Point): void;
  onSelectNodes?(ids: Id[], additive: boolean): void;
  onDragNodeStart?(node: Node): void;
  onDragNodeMove?(node: Node, position: Point): void;
  onDragNodeEnd?(node: Node, position: Point): void;
  onOpenNode?(node: Node): void;
  onNodeContextMenu?(node: Node, event: MouseEvent): void;
  /** a new arrow passed the duplicate rule; the root creates it and records it for undo */
  onRelationshipCreate?(args: NewRelationshipArgs): Promise<unknown> | void;
  onRelationshipUpdate?(id: Id, patch: RelationshipPatch): void;
  onRelationshipSelect?(id: Id | null): void;
  onRelationshipContextMenu?(id: Id, event: MouseEvent): void;
}

interface DrawnArrow {
  start: Point;
  end: Point;
  sourceId: Id;
  anchor: AnchorName;
}

/** How many reported views are remembered, and for how long (ms), to recognise the input echoing them. */
const REPORTS_KEPT = 32;
const ECHO_MS = 1000;

const EMPTY_BOARD_TEXT = "Select or create a project to start mapping.";

function pagePathOf(file: File): string {
  const withPath = file as File & { path?: string };
  return withPath.path ? withPath.path : file.name;
}

/** The zoomable board with its cards and arrows, drawn on a canvas scene graph. */
export const Board = forwardRef<BoardHandle, BoardProps>(function Board(props, ref) {
  const latest = useRef(props);
  latest.current = props;
  // The root's own operations (rename, removal, undo), for the automation scene reader.
  const operationsOfRoot = useContext(AppOperationsContext);
  const rootOperations = useRef(operationsOfRoot);
  rootOperations.current = operationsOfRoot;
  const containerRef = useRef<HTMLDivElement>(null);
  const stageRef = useRef<Konva.Stage>(null);
  const size = useElementSize(containerRef);
  const sizeRef = useRef(size);
  sizeRef.current = size;
  const dark = usePreferencesStore((state) => state.effectiveTheme) === "dark";

  // Three views. The local view (viewRef) follows the input and is changed directly by gestures
  // and animations. `view` is the one the scene is built for (drawnRef as soon as it is asked
  // for); `paintedRef` the one its canvases show. While the local view runs ahead during a gesture,
  // the painted canvases are only moved and scaled on the screen (a CSS transform on the stage's
  // element); the scene is drawn again once the view rests, or earlier when the moved drawing would
  // leave too much of the container bare or no longer look sharp. A full drawing of a large board
  // takes far longer than a frame.
  const [view, setDrawnView] = useState<Viewport>(props.viewport);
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
  }, []);
  // Draws the scene for a view in this frame (React and the canvases both), without the hit canvases.
  const paintNow = useCallback(
    (next: Viewport) => {
      flushSync(() => drawView(next));
      const stage = stageRef.current;
      if (stage) paintScenesNow(stage);
      paintedRef.current = next;
      applyLiveView();
    },
    [applyLiveView, drawView],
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
    [paintNow],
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
  }, [paintNow, settler]);
  // A pointer position of the stage (on its painted canvases) in pixels of the container as the
  // local view shows it.
  const onScreen = useCallback(
    (stagePoint: Point) => applyTransform(transformBetween(paintedRef.current, viewRef.current), stagePoint),
    [],
  );
  // Views the board has reported lately, which the input may still bring back: the root's copy can
  // lag a frame or more behind a gesture, and such an echo must not pull the board back.
  const reportedRef = useRef<{ view: Viewport; at: number }[]>([]);
  const movingReported = useRef(false);
  const { zoom, pan, gridVisible } = props.viewport;
  useEffect(() => {
    const input = { zoom, pan: { x: pan.x, y: pan.y }, gridVisible };
    const recent = performance.now() - ECHO_MS;
    const echo = reportedRef.current.findIndex((reported) => reported.at >= recent && sameView(reported.view, input));
    if (echo >= 0) {
      reportedRef.current.splice(0, echo + 1);
      return;
    }
    reportedRef.current = [];
    movingReported.current = false;
    if (!sameView(input, viewRef.current)) setViewNow(input);
  }, [zoom, pan.x, pan.y, gridVisible, setViewNow]);

  // Steps of a wheel zoom or of a scripted gesture are reported as moving, which spares the root a
  // rendering on every frame; the view they rest at is reported once more when the board settles.
  const report = useCallback((next: Viewport, moving = false) => {
    movingReported.current = moving;
    const reported = reportedRef.current;
    reported.push({ view: next, at: performance.now() });
    if (reported.length > REPORTS_KEPT) reported.shift();
    latest.current.onViewportChange?.(next, moving);
  }, []);
  reportRestRef.current = () => {
    if (movingReported.current) report(viewRef.current);
  };

  const [spaceHeld, setSpaceHeld] = useState(false);
  const spaceRef = useRef(false);
  const panning = useRef<{ press: Point; last: Point; startPan: Point; onEmpty: boolean } | null>(null);
  // The last pointer position over the stage, in pixels of the container (for the zoom keys).
  const pointerRef = useRef<Point | null>(null);
  const pinchDistance = useRef<number | null>(null);
  const [pageDragOver, setPageDragOver] = useState(false);
  const [guide, setGuide] = useState<AlignmentGuide | null>(null);
  const [drawing, setDrawingState] = useState<DrawnArrow | null>(null);
  const drawingRef = useRef<DrawnArrow | null>(null);
  const setDrawing = (next: DrawnArrow | null) => {
    drawingRef.current = next;
    setDrawingState(next);
  };
  const [dropTargetId, setDropTargetId] = useState<Id | null>(null);
  const controls = useBoardPageControls(containerRef);
  const twoWay = controls.twoWay;
  const [picker, setPicker] = useState<LabelPickerState | null>(null);
  // While an export renders: what the layers draw in place of their on-screen settings.
  const [exportOverrides, setExportOverrides] = useState<ExportOverrides | null>(null);
  const { labels: recentLabels, addLabel } = useRecentLabels(10);

  const nodesById = useMemo(() => new Map(props.nodes.map((node) => [node.id, node])), [props.nodes]);
  const detailOf = useLevelOfDetail({
    nodes: props.nodes,
    relationships: props.relationships,
    nodesById,
    zoom: view.zoom,
    forceFull: exportOverrides != null,
  });

  const setCursor = useCallback((cursor: string) => {
    const container = stageRef.current?.container();
    if (container) container.style.cursor = cursor;
  }, []);

  const zoomBy = useCallback(
    (factor: number) => {
      const anchor = pointerRef.current ?? { x: 0, y: 0 };
      const next = zoomAround(viewRef.current, factor, anchor);
      setView(next);
      report(next, true);
    },
    [report, setView],
  );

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

  const boardPointOfPage = useCallback((page: Point): Point | null => {
    const container = containerRef.current;
    if (!container) return null;
    const box = container.getBoundingClientRect();
    return screenToBoard(viewRef.current, { x: page.x - box.left, y: page.y - box.top });
  }, []);

  const operations = useMemo<BoardHandle>(
    () => ({
      handleExternalDrop(paths, windowPoint) {
        const onDropFiles = latest.current.onDropFiles;
        if (!onDropFiles || !stageRef.current || !containerRef.current) return;
        const point = boardPointOfPage(windowPointToPagePoint(windowPoint, window.devicePixelRatio));
        if (point) onDropFiles(paths, point);
      },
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
      async exportCanvas(options) {
        const stage = stageRef.current;
        if (!stage) throw new Error("Stage not ready");
        const { placement, overrides } = prepareExport(latest.current.nodes, options);
        // Every card and arrow of the board, in full detail with the overrides, is put into the
        // scene and rendered off-screen at once; the scene is put back before the next frame, so
        // the window never paints (nor hit-tests) a whole large board on the way.
        try {
          flushSync(() => setExportOverrides(overrides));
          return renderStageImage(stage, placement, options);
        } finally {
          flushSync(() => setExportOverrides(null));
          await animationFrame();
        }
      },
    }),
    [animateTo, boardPointOfPage],
  );
  useImperativeHandle(ref, () => operations, [operations]);

  useEffect(
    () =>
      installBoardTestHook({
        operations,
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
    [operations, report, setView, zoomBy],
  );

  // Panning: the board follows the pointer from a press on the empty board or with Space held,
  // until the button is released or the pointer leaves the board.
  const panMove = useCallback(
    (event: MouseEvent) => {
      const pan = panning.current;
      if (!pan) return;
      pan.last = { x: event.clientX, y: event.clientY };
      const shifted = { x: pan.startPan.x + pan.last.x - pan.press.x, y: pan.startPan.y + pan.last.y - pan.press.y };
      setView({ ...viewRef.current, pan: shifted });
    },
    [setView],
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
    settler.flush();
    // The end of the pan and the end of the board's drag each report the view.
    report(next);
    report(next);
    const moved = Math.hypot(pan.last.x - pan.press.x, pan.last.y - pan.press.y);
    if (pan.onEmpty && moved < DRAG_START_DISTANCE) {
      latest.current.onSelectNodes?.([], false);
      latest.current.onRelationshipSelect?.(null);
    }
  }, [endPanOnRelease, panMove, report, settler]);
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
  }, [endPan, zoomBy]);

  // Page-level file drags, where the web view delivers them.
  useEffect(() => {
    const over = (event: DragEvent) => {
      event.preventDefault();
      setPageDragOver((shown) => {
        if (!shown) console.debug("[nodes] window dragover");
        return true;
      });
    };
    const drop = (event: DragEvent) => {
      event.preventDefault();
      setPageDragOver(false);
      const files = Array.from(event.dataTransfer?.files ?? []);
      console.debug("[nodes] window drop", { count: files.length });
      if (files.length === 0) return;
      const point = boardPointOfPage({ x: event.clientX, y: event.clientY });
      if (point) latest.current.onDropFiles?.(files.map(pagePathOf), point);
    };
    window.addEventListener("dragover", over);
    window.addEventListener("drop", drop);
    return () => {
      window.removeEventListener("dragover", over);
      window.removeEventListener("drop", drop);
    };
  }, [boardPointOfPage]);

  const onContainerDrop = (event: ReactDragEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.stopPropagation();
    setPageDragOver(false);
    const files = Array.from(event.dataTransfer.files);
    console.debug("[nodes] drop event", { count: files.length, files });
    if (files.length === 0) {
      console.warn("[nodes] drop event had no files");
      return;
    }
    const point = boardPointOfPage({ x: event.clientX, y: event.clientY });
    const paths = files.map(pagePathOf);
    console.debug("[nodes] drop paths", paths);
    if (point) latest.current.onDropFiles?.(paths, point);
  };

  const pointerOnBoard = (): Point | null => {
    const stage = stageRef.current;
    const pointer = stage?.getPointerPosition();
    return pointer ? screenToBoard(paintedRef.current, pointer) : null;
  };

  const requestRelationship = (sourceId: Id, targetId: Id, bidirectional: boolean) => {
    const { project, nodes, relationships, onRelationshipCreate } = latest.current;
    const args = newRelationshipArgs(project?.id, sourceId, targetId, bidirectional, nodes, relationships);
    if (!args || !onRelationshipCreate) return;
    Promise.resolve(onRelationshipCreate(args)).then(
      () => console.log("[app] relationship created successfully"),
      (failure) => console.error("[app] failed to create relationship:", failure),
    );
  };

  // Card drags and the alignment guides.
  const cardHandlers = {
    onSelect: (ids: Id[], additive: boolean) => latest.current.onSelectNodes?.(ids, additive),
    onContextMenu: (node: Node, event: MouseEvent) => {
      controls.openNodeMenu(node, event);
      latest.current.onNodeContextMenu?.(node, event);
    },
    onDragStart: (node: Node) => latest.current.onDragNodeStart?.(node),
    onDragMove: (node: Node, position: Point) => {
      if (latest.current.alignmentGuides) {
        setGuide(findAlignmentGuide(node.id, position, latest.current.nodes));
      }
      latest.current.onDragNodeMove?.(node, position);
    },
    onDragEnd: (node: Node, position: Point) => {
      setGuide(null);
      latest.current.onDragNodeEnd?.(node, position);
    },
    // Drawing a new arrow from a card's anchor: the pointer is followed on the window from the press.
    onAnchorPress: (node: Node, anchor: AnchorName, press: MouseEvent) => {
      let started = false;
      const boardPointOf = (event: MouseEvent) => {
        stageRef.current?.setPointersPositions(event);
        return pointerOnBoard();
      };
      const move = (event: MouseEvent) => {
        if (!started) {
          if (Math.hypot(event.clientX - press.clientX, event.clientY - press.clientY) < DRAG_START_DISTANCE) return;
          started = true;
          console.log("[canvas] anchor drag start", node.id);
          const p = boardPointOf(event);
          if (!p) return;
          setDrawing({ start: edgePoint(node, p), end: p, sourceId: node.id, anchor });
          console.log("[canvas] temp line set", { x: p.x, y: p.y, sourceId: node.id });
          return;
        }
        const current = drawingRef.current;
        const p = boardPointOf(event);
        if (!current || !p) return;
        setDrawing({ ...current, end: p });
        setDropTargetId(cardAtPoint(latest.current.nodes, p, current.sourceId)?.id ?? null);
      };
      const release = (event: MouseEvent) => {
        window.removeEventListener("mousemove", move, true);
        window.removeEventListener("mouseup", release, true);
        if (!started) return;
        console.log("[canvas] anchor drag end");
        const current = drawingRef.current;
        const p = boardPointOf(event);
        if (current && p) {
          console.log("[canvas] checking for target node at", { x: p.x, y: p.y });
          const target = cardAtPoint(latest.current.nodes, p, current.sourceId);
          console.log("[canvas] target node found:", target?.id ?? null);
          if (target) {
            console.log("[canvas] creating relationship", {
              source: current.sourceId,
              target: target.id,
              bidirectional: twoWay,
            });
            requestRelationship(current.sourceId, target.id, twoWay);
          }
        }
        setDrawing(null);
        setDropTargetId(null);
      };
      window.addEventListener("mousemove", move, true);
      window.addEventListener("mouseup", release, true);
    },
  };
  const stableCardHandlers = useRef(cardHandlers);
  stableCardHandlers.current = cardHandlers;
  const cardCallbacks = useMemo(
    () => ({
      onSelect: (ids: Id[], additive: boolean) => stableCardHandlers.current.onSelect(ids, additive),
      onContextMenu: (node: Node, event: MouseEvent) => stableCardHandlers.current.onContextMenu(node, event),
      onDragStart: (node: Node) => stableCardHandlers.current.onDragStart(node),
      onDragMove: (node: Node, p: Point) => stableCardHandlers.current.onDragMove(node, p),
      onDragEnd: (node: Node, p: Point) => stableCardHandlers.current.onDragEnd(node, p),
      onAnchorPress: (node: Node, anchor: AnchorName, press: MouseEvent) =>
        stableCardHandlers.current.onAnchorPress(node, anchor, press),
    }),
    [],
  );

  const { openRelationshipMenu, closeMenu } = controls;
  const arrowCallbacks = useMemo(
    () => ({
      onSelect: (id: Id) => latest.current.onRelationshipSelect?.(id),
      openLabelPicker: (id: Id, page: Point) => {
        const container = containerRef.current;
        const box = container?.getBoundingClientRect();
        const relationship = latest.current.relationships.find((r) => r.id === id);
        setPicker({
          relationshipId: id,
          x: page.x - (box?.left ?? 0),
          y: page.y - (box?.top ?? 0),
          text: (relationship?.type ?? "").trim(),
        });
      },
      onContextMenu: (id: Id, event: MouseEvent) => {
        openRelationshipMenu(id, event);
        latest.current.onRelationshipContextMenu?.(id, event);
      },
      onUpdate: (id: Id, patch: RelationshipPatch) => latest.current.onRelationshipUpdate?.(id, patch),
    }),
    [openRelationshipMenu],
  );
  const closePicker = useCallback(() => setPicker(null), []);
  const liveView = useCallback(() => viewRef.current, []);

  // Double-clicks are taken from the page's own event, so that a slow frame between the two
  // clicks never splits them: a card opens, an arrow gets the label picker.
  const onDoubleClick = (event: ReactMouseEvent<HTMLDivElement>) => {
    const stage = stageRef.current;
    if (!stage || spaceRef.current) return;
    stage.setPointersPositions(event.nativeEvent);
    const pointer = stage.getPointerPosition();
    const hit = pointer ? stage.getIntersection(pointer) : null;
    const target = hit?.findAncestor(".card, .arrow", true);
    const id = Number(target?.id().replace(/^(card|arrow)-/, ""));
    if (!target || !Number.isFinite(id)) return;
    if (target.name() === "card") {
      const node = latest.current.nodes.find((candidate) => candidate.id === id);
      if (node) latest.current.onOpenNode?.(node);
    } else {
      latest.current.onRelationshipSelect?.(id);
      arrowCallbacks.openLabelPicker(id, { x: event.clientX, y: event.clientY });
    }
  };

  const notePointer = () => {
    const pointer = stageRef.current?.getPointerPosition();
    if (pointer) pointerRef.current = onScreen(pointer);
    detailOf.notePointer(pointer ? screenToBoard(paintedRef.current, pointer) : null);
  };
  // Before a press reaches the scene: in plain detail the card or arrow under it is put into the
  // scene, and whatever waits to be drawn is drawn, so that the press hits what it was aimed at.
  const pressAt = (event: MouseEvent) => {
    const stage = stageRef.current;
    if (!stage) return;
    stage.setPointersPositions(event);
    const pointer = stage.getPointerPosition();
    if (pointer) detailOf.notePointer(screenToBoard(paintedRef.current, pointer), true);
    drawPendingNow(stage);
  };

  const area = useMemo(() => visibleArea(view, size.width, size.height), [view, size.width, size.height]);
  // The part of the board whose cards and arrows are put into the scene.
  const drawn = useMemo(() => drawnArea(area), [area]);
  const guideArea = area;
  const dropTarget = dropTargetId != null ? nodesById.get(dropTargetId) : undefined;
  const drawnEnd = drawing && dropTarget ? edgePoint(dropTarget, drawing.end) : drawing?.end;
  const thickness = props.arrowThickness ?? 2;
  // A layer with nothing to draw is hidden: every shown layer is a canvas of the container's size,
  // which the window composites again on every frame the view moves.
  const hasShields = props.privilegeMatches != null && props.privilegeMatches.size > 0;

  return (
    <div
      ref={containerRef}
      data-testid="board"
      className="relative h-full w-full overflow-hidden rounded-2xl border border-[var(--canvas-border)] bg-gradient-to-br from-[#f8fafc] via-white to-[#f1f5f9] shadow-inner"
      onContextMenu={(e) => e.preventDefault()}
      onDoubleClick={onDoubleClick}
      onMouseDownCapture={(e) => {
        drawNow();
        pressAt(e.nativeEvent);
      }}
      onTouchStartCapture={drawNow}
      onMouseLeave={endPan}
      onDragEnter={(e) => {
        e.preventDefault();
        console.debug("[nodes] drag enter");
        setPageDragOver(true);
      }}
      onDragLeave={(e) => {
        const next = e.relatedTarget;
        if (next instanceof globalThis.Node && e.currentTarget.contains(next)) return;
        console.debug("[nodes] drag leave");
        setPageDragOver(false);
      }}
      onDragOver={(e) => e.preventDefault()}
      onDrop={onContainerDrop}
    >
      <Stage
        ref={stageRef}
        width={Math.max(1, size.width)}
        height={Math.max(1, size.height)}
        x={view.pan.x}
        y={view.pan.y}
        scaleX={view.zoom}
        scaleY={view.zoom}
        style={{ transformOrigin: "0 0" }}
        onMouseDown={onStageMouseDown}
        onClick={closeMenu}
        onMouseMove={notePointer}
        onMouseUp={notePointer}
        onWheel={(e) => {
          e.evt.preventDefault();
          notePointer();
          zoomBy(wheelZoomFactor(e.evt.deltaY));
        }}
        onTouchMove={(e) => {
          notePointer();
          const touches = e.evt.touches;
          if (touches.length < 2) return;
          const distance = Math.hypot(touches[0].pageX - touches[1].pageX, touches[0].pageY - touches[1].pageY);
          if (pinchDistance.current && distance > 0) zoomBy(distance / pinchDistance.current);
          pinchDistance.current = distance;
        }}
        onTouchEnd={() => {
          pinchDistance.current = null;
        }}
      >
        <Layer name="grid" listening={false}>
          <GridLayer
            area={exportOverrides?.area ?? area}
            showGrid={exportOverrides ? exportOverrides.showGrid : view.gridVisible}
            dark={dark}
          />
        </Layer>
        <Layer name="nodes">
          {!props.project && (
            <Text x={80} y={60} text={EMPTY_BOARD_TEXT} fontSize={20} fill="#475569" listening={false} />
          )}
          <FileNodesLayer
            nodes={props.nodes}
            drawnArea={exportOverrides ? undefined : drawn}
            index={detailOf.cardIndex}
            detail={detailOf.detail}
            pointerCardId={detailOf.pointerCardId}
            selectedIds={props.selectedNodeIds}
            snapToGrid={props.snapToGrid ?? false}
            gridVisible={view.gridVisible}
            gridSize={35}
            snapTargetId={dropTargetId}
            arrowSourceId={drawing?.sourceId ?? null}
            arrowAnchor={drawing?.anchor ?? null}
            highlightIds={props.highlightNodeIds}
            searchFocusNodeId={props.searchFocusNodeId}
            criticalScores={props.criticalScores}
            criticalColour={props.criticalColour}
            showIcons={exportOverrides?.showIcons ?? true}
            showCritical={exportOverrides?.showCritical ?? true}
            panMode={spaceHeld}
            setCursor={setCursor}
            {...cardCallbacks}
          />
        </Layer>
        {props.alignmentGuides && guide && (guide.x !== undefined || guide.y !== undefined) && (
          <Layer name="alignment-guides" listening={false}>
            {guide.x !== undefined && (
              <Line
                points={[guide.x, guideArea.top - 2000, guide.x, guideArea.top + guideArea.height + 2000]}
                stroke="#0ea5e9"
                strokeWidth={2}
                dash={[8, 6]}
                opacity={0.85}
              />
            )}
            {guide.y !== undefined && (
              <Line
                points={[guideArea.left - 2000, guide.y, guideArea.left + guideArea.width + 2000, guide.y]}
                stroke="#0ea5e9"
                strokeWidth={2}
                dash={[8, 6]}
                opacity={0.85}
              />
            )}
          </Layer>
        )}
        <Layer
          name="privilege-shields"
          listening={false}
          visible={exportOverrides ? exportOverrides.showPrivilege : hasShields}
        >
          <PrivilegeShields
            nodes={props.nodes}
            matches={props.privilegeMatches}
            drawnArea={exportOverrides ? undefined : drawn}
          />
        </Layer>
        <Layer name="arrows">
          <RelationshipArrows
            relationships={props.relationships}
            nodesById={nodesById}
            drawnArea={exportOverrides ? undefined : drawn}
            layout={detailOf.arrowLayout}
            detail={detailOf.detail}
            pointerArrowId={detailOf.pointerArrowId}
            selectedId={props.selectedRelationshipId}
            highlightIds={props.highlightNodeIds}
            highlightRelationshipIds={props.highlightRelationshipIds}
            arrowThickness={thickness}
            arrowLabelFontSize={props.arrowLabelFontSize}
            showLabels={exportOverrides?.showLabels ?? true}
            onSelect={arrowCallbacks.onSelect}
            onContextMenu={arrowCallbacks.onContextMenu}
          />
          {drawing && drawnEnd && (
            <Arrow
              name="arrow-being-drawn"
              points={[drawing.start.x, drawing.start.y, drawnEnd.x, drawnEnd.y]}
              stroke="#3b82f6"
              strokeWidth={thickness}
              dash={[5, 5]}
              pointerLength={10}
              pointerWidth={10}
              pointerAtBeginning={twoWay}
              listening={false}
            />
          )}
        </Layer>
        <Layer name="relationship-handles" visible={props.selectedRelationshipId != null}>
          <RelationshipHandle
            relationships={props.relationships}
            nodesById={nodesById}
            selectedId={props.selectedRelationshipId}
            onUpdate={arrowCallbacks.onUpdate}
          />
        </Layer>
      </Stage>

      <BoardPageControls
        controls={controls}
        nodesById={nodesById}
        relationships={props.relationships}
        operations={operationsOfRoot}
        gridVisible={view.gridVisible}
        liveView={liveView}
        zoomToFit={operations.zoomToFit}
      />

      {picker && (
        <LabelPicker
          picker={picker}
          containerWidth={size.width}
          containerHeight={size.height}
          recentLabels={recentLabels}
          onChoose={(label) => {
            latest.current.onRelationshipUpdate?.(picker.relationshipId, { type: label });
            addLabel(label);
          }}
          onClose={closePicker}
        />
      )}

      {pageDragOver && (
        <div className="pointer-events-none absolute inset-0 flex items-center justify-center rounded-2xl border-4 border-[#38bdf8]/70 bg-[#38bdf8]/10">
          <span className="rounded-full bg-white px-4 py-2 text-sm font-semibold text-cyan-700 shadow">
            Drop files here
          </span>
        </div>
      )}

      {props.isSwitching && (
        <div className="absolute inset-0 flex items-center justify-center bg-white/70 backdrop-blur-[4px]">
          <div className="flex items-center gap-2 rounded-full border border-[#e2e8f0] bg-white/90 px-4 py-2 shadow-sm">
            <Spinner size="md" />
            <span className="text-sm text-[#334155]">Loading project…</span>
          </div>
        </div>
      )}
    </div>
  );
});
