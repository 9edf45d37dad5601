import type Konva from "konva";
import { forwardRef, useContext, useMemo, useRef } from "react";
import { Layer, Stage, Text } from "react-konva";
import { AppOperationsContext } from "../shared/appOperations";
import { usePreferencesStore } from "../stores/preferencesStore";
import { AlignmentGuideLayer } from "./layers/AlignmentGuideLayer";
import { ArrowBeingDrawn } from "./arrows/ArrowBeingDrawn";
import { DropFilesHint, LoadingProjectVeil } from "./controls/BoardOverlays";
import { BoardPageControls } from "./controls/BoardPageControls";
import type { BoardHandle, BoardProps } from "./boardProps";
import { installCpuBackedCanvases } from "./view/canvasBacking";
import { drawnArea } from "./view/culling";
import { FileNodesLayer } from "./layers/FileNodesLayer";
import { GridLayer } from "./layers/GridLayer";
import { LabelPicker } from "./labels/LabelPicker";
import { PrivilegeShields } from "./layers/PrivilegeShields";
import { RelationshipArrows } from "./layers/RelationshipArrows";
import { RelationshipHandle } from "./arrows/RelationshipHandle";
import { useArrowCallbacks } from "./arrows/useArrowCallbacks";
import { useArrowDrawing } from "./arrows/useArrowDrawing";
import { useBoardDoubleClick } from "./input/useBoardDoubleClick";
import { useBoardHandle } from "./useBoardHandle";
import { useBoardPageControls } from "./controls/useBoardPageControls";
import { useBoardView } from "./view/useBoardView";
import { useCanvasExport } from "./useCanvasExport";
import { useCardGestures } from "./input/useCardGestures";
import { useDesktopFileDrops } from "./input/useDesktopFileDrops";
import { useElementSize } from "./view/useElementSize";
import { useLabelPicker } from "./labels/useLabelPicker";
import { useLevelOfDetail } from "./layers/useLevelOfDetail";
import { useStagePointer } from "./input/useStagePointer";
import { useViewGestures } from "./input/useViewGestures";
import { visibleArea } from "./view/viewMath";

export type { BoardHandle, BoardProps } from "./boardProps";

installCpuBackedCanvases();

const EMPTY_BOARD_TEXT = "Select or create a project to start mapping.";

/** The zoomable board with its cards and arrows, drawn on a canvas scene graph. */
export const Board = forwardRef<BoardHandle, BoardProps>(function Board(props, ref) {
  const latest = useRef(props);
  latest.current = props;
  const rootOperations = useContext(AppOperationsContext);
  const containerRef = useRef<HTMLDivElement>(null);
  const stageRef = useRef<Konva.Stage>(null);
  const size = useElementSize(containerRef);
  const dark = usePreferencesStore((state) => state.effectiveTheme) === "dark";

  const boardView = useBoardView(stageRef, size, latest);
  const { view } = boardView;
  const canvasExport = useCanvasExport(stageRef, latest);
  const exportOverrides = canvasExport.overrides;
  const nodesById = useMemo(() => new Map(props.nodes.map((node) => [node.id, node])), [props.nodes]);
  const detailOf = useLevelOfDetail({
    nodes: props.nodes,
    relationships: props.relationships,
    nodesById,
    scale: exportOverrides ? exportOverrides.scale : view.zoom,
    exporting: exportOverrides != null,
  });
  const pointer = useStagePointer(stageRef, boardView, detailOf.notePointer);
  const gestures = useViewGestures(stageRef, boardView, pointer.pointerRef, pointer.notePointer, latest);
  const controls = useBoardPageControls(containerRef);
  const arrowDrawing = useArrowDrawing(latest, pointer.boardPointOf, controls.twoWay);
  const cards = useCardGestures(latest, controls.openNodeMenu, arrowDrawing.startArrow);
  const arrowCallbacks = useArrowCallbacks(latest, controls.openRelationshipMenu);
  const labels = useLabelPicker(containerRef, latest);
  const onDoubleClick = useBoardDoubleClick(stageRef, gestures.spaceRef, latest, labels.openLabelPicker);
  const drops = useDesktopFileDrops(containerRef, boardView.viewRef, latest);
  const handle = useBoardHandle(ref, latest, {
    stageRef,
    containerRef,
    boardView,
    zoomBy: gestures.zoomBy,
    handleExternalDrop: drops.handleExternalDrop,
    exportCanvas: canvasExport.exportCanvas,
    rootOperations,
  });

  const area = useMemo(() => visibleArea(view, size.width, size.height), [view, size.width, size.height]);
  // The part of the board whose cards and arrows are put into the scene (for an export, the band
  // of the image being drawn).
  const drawn = useMemo(() => drawnArea(area), [area]);
  const drawnOnScreen = exportOverrides ? exportOverrides.drawn : drawn;
  const { drawing, dropTargetId } = arrowDrawing;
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
      onDoubleClick={(e) => onDoubleClick(e.nativeEvent)}
      onMouseDownCapture={(e) => {
        boardView.drawNow();
        pointer.pressAt(e.nativeEvent);
      }}
      onTouchStartCapture={boardView.drawNow}
      onMouseLeave={gestures.endPan}
      {...drops.containerHandlers}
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
        {...gestures.stageHandlers}
        onClick={controls.closeMenu}
        onMouseMove={pointer.notePointer}
        onMouseUp={pointer.notePointer}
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
            drawnArea={drawnOnScreen}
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
            panMode={gestures.spaceHeld}
            setCursor={pointer.setCursor}
            {...cards.callbacks}
          />
        </Layer>
        {props.alignmentGuides && <AlignmentGuideLayer guide={cards.guide} area={area} />}
        <Layer
          name="privilege-shields"
          listening={false}
          visible={exportOverrides ? exportOverrides.showPrivilege : hasShields}
        >
          <PrivilegeShields nodes={props.nodes} matches={props.privilegeMatches} drawnArea={drawnOnScreen} />
        </Layer>
        <Layer name="arrows">
          <RelationshipArrows
            relationships={props.relationships}
            nodesById={nodesById}
            drawnArea={drawnOnScreen}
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
          <ArrowBeingDrawn
            drawing={drawing}
            target={dropTargetId != null ? nodesById.get(dropTargetId) : undefined}
            thickness={thickness}
            twoWay={controls.twoWay}
          />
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
        operations={rootOperations}
        gridVisible={view.gridVisible}
        liveView={boardView.liveView}
        zoomToFit={handle.zoomToFit}
      />

      {labels.picker && (
        <LabelPicker
          picker={labels.picker}
          recentLabels={labels.recentLabels}
          onChoose={labels.chooseLabel}
          onClose={labels.closePicker}
        />
      )}

      {drops.dragOver && <DropFilesHint />}
      {props.isSwitching && <LoadingProjectVeil />}
    </div>
  );
});
