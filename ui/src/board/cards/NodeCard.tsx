import type Konva from "konva";
import { memo } from "react";
import { Group, Label, Rect, Shape, Tag, Text } from "react-konva";
import type { Node } from "../../types";
import { CardAnchors, type AnchorName } from "./CardAnchors";
import { cardName, cutName, typeIcon, typeLabel } from "./cardText";
import { cardStyle } from "./cardStyle";
import { drawCardShadow, shadowBox, type ShadowLook } from "./cardShadow";
import { CARD_HEIGHT, CARD_WIDTH } from "../../shared/cardSize";
import { DRAG_START_DISTANCE } from "../view/constants";

export interface NodeCardProps {
  node: Node;
  selected: boolean;
  hovered: boolean;
  dropTarget: boolean;
  /** a new arrow is being drawn from this card's anchor */
  arrowSource: boolean;
  focused: boolean;
  dimmed: boolean;
  /** the critical-path score, when the critical path is on */
  criticalScore?: number;
  criticalColour?: string;
  /** Space is held: a press pans the board instead of taking the card */
  panMode: boolean;

  showIcons: boolean;
  showCritical: boolean;
  onHover(id: number | null, cursor: string): void;
  onSelect(ids: number[], additive: boolean): void;
  onContextMenu?(node: Node, event: MouseEvent): void;
  onDragStart(node: Node): void;
  onDragMove(node: Node, group: Konva.Group): void;
  onDragEnd(node: Node, group: Konva.Group): void;
  /** a press on one of the card's anchors starts a new arrow */
  onAnchorPress(node: Node, anchor: AnchorName, event: MouseEvent): void;
  activeAnchor: AnchorName | null;
}

/** Corner radius of a card's body, in board units. */
const BODY_RADIUS = 14;

const modifierHeld = (evt: MouseEvent | TouchEvent) =>
  "ctrlKey" in evt && (evt.ctrlKey || evt.metaKey);

/** One card: a rounded body with a header band that shows the item's kind, its name and folder. */
export const NodeCard = memo(function NodeCard(props: NodeCardProps) {
  const { node, hovered, dropTarget } = props;
  const style = cardStyle({
    selected: props.selected,
    hovered,
    dropTarget,
    focused: props.focused,
    dimmed: props.dimmed,
    missing: node.missing,
    criticalColour: props.criticalScore !== undefined ? props.criticalColour : undefined,
  });
  const shadow: ShadowLook = {
    width: CARD_WIDTH,
    height: CARD_HEIGHT,
    cornerRadius: BODY_RADIUS,
    blur: style.shadowBlur,
    colour: style.shadowColour,
    offsetY: style.shadowOffsetY,
  };
  const name = cardName(node);
  const showTooltip = hovered || dropTarget;
  const stop = (e: Konva.KonvaEventObject<Event>) => {
    e.cancelBubble = true;
  };

  return (
    <Group
      x={node.posX}
      y={node.posY}
      opacity={style.opacity}
      draggable={!props.panMode}
      dragDistance={DRAG_START_DISTANCE}
      name="card"
      id={`card-${node.id}`}
      onMouseEnter={() => props.onHover(node.id, "pointer")}
      onMouseLeave={() => props.onHover(null, "default")}
      onMouseDown={(e) => {
        if (!props.panMode) stop(e);
      }}
      onClick={(e) => {
        stop(e);
        if (e.evt.button !== 0 || props.panMode) return;
        props.onSelect([node.id], modifierHeld(e.evt));
      }}
      onTap={(e) => {
        stop(e);
        props.onSelect([node.id], false);
      }}
      onContextMenu={(e) => {
        stop(e);
        e.evt.preventDefault();
        props.onSelect([node.id], modifierHeld(e.evt));
        props.onContextMenu?.(node, e.evt);
      }}
      onDragStart={(e) => {
        if (e.target !== e.currentTarget) return;
        stop(e);
        props.onSelect([node.id], false);
        props.onDragStart(node);
      }}
      onDragMove={(e) => {
        if (e.target !== e.currentTarget) return;
        stop(e);
        props.onDragMove(node, e.currentTarget as Konva.Group);
      }}
      onDragEnd={(e) => {
        if (e.target !== e.currentTarget) return;
        stop(e);
        props.onDragEnd(node, e.currentTarget as Konva.Group);
      }}
    >
      {/* Invisible, but filled: only filled shapes catch the pointer. */}
      <Rect x={-20} y={-20} width={CARD_WIDTH + 40} height={CARD_HEIGHT + 40} fill="transparent" />
      <Shape
        name="card-shadow"
        listening={false}
        opacity={style.bodyOpacity}
        perfectDrawEnabled={false}
        selfRectFunc={() => shadowBox(shadow)}
        sceneFunc={(context) => drawCardShadow(context._context, shadow)}
      />
      <Rect
        name="card-body"
        width={CARD_WIDTH}
        height={CARD_HEIGHT}
        cornerRadius={BODY_RADIUS}
        fill={style.bodyFill}
        stroke={style.bodyStroke}
        strokeWidth={style.bodyStrokeWidth}
        opacity={style.bodyOpacity}
        perfectDrawEnabled={false}
      />
      <Rect
        name="card-header"
        width={CARD_WIDTH}
        height={24}
        cornerRadius={[14, 14, 0, 0]}
        fill={style.headerFill}
        stroke={style.headerStroke}
        strokeWidth={1}
        perfectDrawEnabled={false}
      />
      {props.showIcons && (
        <>
          <Text x={12} y={6} text={typeIcon(node.fileType)} fontSize={14} fill={style.iconColour} listening={false} />
          <Text
            x={36}
            y={6}
            text={typeLabel(node.fileType)}
            fontSize={12}
            fontStyle="600"
            fill={style.labelColour}
            listening={false}
          />
        </>
      )}
      {node.missing && (
        <Text
          x={90}
          y={6}
          text={"\u26A0\uFE0F"}
          fontSize={14}
          fill="#b91c1c"
          onClick={(e) => stop(e)}
          onMouseDown={stop}
        />
      )}
      {props.criticalScore !== undefined && props.showCritical && (
        <Text
          name="card-score"
          x={140}
          y={6}
          width={52}
          align="right"
          text={`${Math.round(props.criticalScore)}%`}
          fontSize={12}
          fontStyle="700"
          fill={style.labelColour}
          listening={false}
        />
      )}
      <Text
        x={12}
        y={34}
        width={176}
        text={cutName(name)}
        fontSize={16}
        fontStyle="600"
        fill="#0f172a"
        wrap="word"
        listening={false}
      />
      {node.parentFolder ? (
        <Text
          x={12}
          y={56}
          width={176}
          text={node.parentFolder}
          fontSize={12}
          fill="#475569"
          wrap="word"
          listening={false}
        />
      ) : null}
      {showTooltip && (
        <Label x={CARD_WIDTH / 2} y={CARD_HEIGHT + 12} opacity={0.95} listening={false}>
          <Tag
            fill="#ffffff"
            stroke="#e2e8f0"
            strokeWidth={1}
            cornerRadius={6}
            pointerDirection="up"
            pointerWidth={10}
            pointerHeight={6}
            shadowColor="rgba(0,0,0,0.1)"
            shadowBlur={10}
            shadowOffsetY={4}
          />
          <Text
            text={name}
            width={200}
            padding={8}
            fontSize={12}
            fontStyle="500"
            fill="#334155"
            align="center"
            wrap="none"
            ellipsis
          />
        </Label>
      )}
      {(showTooltip || props.arrowSource) && (
        <CardAnchors
          activeAnchor={props.activeAnchor}
          panMode={props.panMode}
          onHover={(cursor) => props.onHover(node.id, cursor)}
          onPress={(anchor, event) => props.onAnchorPress(node, anchor, event)}
        />
      )}
    </Group>
  );
});
