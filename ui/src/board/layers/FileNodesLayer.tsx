import type Konva from "konva";
import { memo, useCallback, useMemo, useRef, useState } from "react";
import type { Id, Node } from "../../types";
import type { AnchorName } from "../cards/CardAnchors";
import { GRID_STEP } from "../view/constants";
import { NodeCard } from "../cards/NodeCard";
import { dragPosition } from "../input/snapping";
import { cardIndexOf, cardsInArea } from "../cards/cardLayout";
import { splitLiveCards, type BoardDetail } from "../view/levelOfDetail";
import { PlainCards } from "./PlainCards";
import type { SpatialIndex } from "../view/spatialIndex";
import type { Point, VisibleArea } from "../view/viewMath";

export interface FileNodesLayerProps {
  nodes: Node[];
  /** when given, only cards meeting this part of the board are put into the scene */
  drawnArea?: VisibleArea;
  /** an index of `nodes` (same order) for finding the cards in the drawn area; built here when absent */
  index?: SpatialIndex;
  /** "plain": cards are drawn as plain rectangles, except those the user is working with */
  detail?: BoardDetail;
  /** in plain detail, the card under the pointer, drawn in full so that it takes the pointer */
  pointerCardId?: Id | null;
  selectedIds: ReadonlySet<Id>;
  snapToGrid: boolean;
  gridVisible: boolean;
  gridSize?: number;
  snapTargetId?: Id | null;
  /** the card and anchor a new arrow is being drawn from: the card keeps its anchors meanwhile */
  arrowSourceId?: Id | null;
  arrowAnchor?: AnchorName | null;
  highlightIds?: ReadonlySet<Id> | null;
  searchFocusNodeId?: Id | null;
  criticalScores?: ReadonlyMap<Id, number> | null;
  /** the critical-path colour of a score; given with the scores */
  criticalColour?: (score: number) => string;
  showIcons?: boolean;
  showCritical?: boolean;
  /** Space is held: presses pan the board */
  panMode?: boolean;

  /** the container's cursor */
  setCursor(cursor: string): void;
  onSelect(ids: Id[], additive: boolean): void;
  onContextMenu?(node: Node, event: MouseEvent): void;
  onDragStart(node: Node): void;
  onDragMove(node: Node, position: Point): void;
  onDragEnd(node: Node, position: Point): void;
  onAnchorPress(node: Node, anchor: AnchorName, event: MouseEvent): void;
}

/** Every card of the board, later ones on top. */
export const FileNodesLayer = memo(function FileNodesLayer(props: FileNodesLayerProps) {
  const [hoveredId, setHoveredId] = useState<Id | null>(null);
  const showIcons = props.showIcons ?? true;
  const showCritical = props.showCritical ?? true;
  console.debug("[FileNodesLayer] searchFocusNodeId:", props.searchFocusNodeId ?? null);

  // Handlers keep their identity across drawings so unchanged cards are not drawn again.
  const latest = useRef(props);
  latest.current = props;
  const hover = useCallback((id: Id | null, cursor: string) => {
    setHoveredId(id);
    latest.current.setCursor(cursor);
  }, []);
  const placed = (group: Konva.Group): Point => {
    const { snapToGrid, gridVisible, gridSize } = latest.current;
    const p = dragPosition(group.position(), snapToGrid, gridVisible, gridSize ? gridSize : GRID_STEP);
    group.position(p);
    return p;
  };
  const handlers = useRef({
    onSelect: (ids: Id[], additive: boolean) => latest.current.onSelect(ids, additive),
    onContextMenu: (node: Node, event: MouseEvent) => latest.current.onContextMenu?.(node, event),
    onDragStart: (node: Node) => latest.current.onDragStart(node),
    onDragMove: (node: Node, group: Konva.Group) => latest.current.onDragMove(node, placed(group)),
    onDragEnd: (node: Node, group: Konva.Group) => latest.current.onDragEnd(node, placed(group)),
    onAnchorPress: (node: Node, anchor: AnchorName, event: MouseEvent) =>
      latest.current.onAnchorPress(node, anchor, event),
  }).current;

  const ownIndex = useMemo(() => (props.index ? null : cardIndexOf(props.nodes)), [props.index, props.nodes]);
  const index = props.index ?? ownIndex!;
  const drawnPositions = useMemo(
    () => cardsInArea(props.nodes, index, props.drawnArea),
    [props.nodes, index, props.drawnArea],
  );
  const plain = props.detail === "plain";
  const { selectedIds, pointerCardId, snapTargetId, arrowSourceId, searchFocusNodeId } = props;
  // In plain detail only the cards the user works with are scene nodes of their own; the rest are
  // drawn together as one shape that takes no pointer.
  const { shown, plainCards } = useMemo(() => {
    const drawnCards = drawnPositions.map((position) => props.nodes[position]);
    if (!plain) return { shown: drawnCards, plainCards: null };
    const { live, plain: rest } = splitLiveCards(drawnCards, {
      selectedIds,
      pointerCardId,
      snapTargetId,
      arrowSourceId,
      searchFocusNodeId,
    });
    return { shown: live, plainCards: rest };
  }, [drawnPositions, plain, selectedIds, pointerCardId, snapTargetId, arrowSourceId, searchFocusNodeId]);

  return (
    <>
      {plainCards && (
        <PlainCards
          cards={plainCards}
          selectedIds={selectedIds}
          highlightIds={props.highlightIds}
          criticalScores={props.criticalScores}
          criticalColour={props.criticalColour}
        />
      )}
      {shown.map((node) => {
        const score = props.criticalScores ? (props.criticalScores.get(node.id) ?? 0) : undefined;
        return (
          <NodeCard
            key={node.id}
            node={node}
            selected={props.selectedIds.has(node.id)}
            hovered={hoveredId === node.id}
            dropTarget={props.snapTargetId === node.id}
            arrowSource={props.arrowSourceId === node.id}
            activeAnchor={props.arrowSourceId === node.id ? (props.arrowAnchor ?? null) : null}
            focused={props.searchFocusNodeId === node.id}
            dimmed={props.highlightIds != null && !props.highlightIds.has(node.id)}
            criticalScore={score}
            criticalColour={score !== undefined ? props.criticalColour?.(score) : undefined}
            showIcons={showIcons}
            showCritical={showCritical}
            panMode={props.panMode ?? false}
            onHover={hover}
            {...handlers}
          />
        );
      })}
    </>
  );
});
