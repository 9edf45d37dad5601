import type Konva from "konva";
import { memo, useRef } from "react";
import { Group, Label, Line, Shape, Tag, Text } from "react-konva";
import type { Id, Node, Relationship } from "../types";
import {
  arrowColour,
  arrowCurve,
  arrowheadSize,
  arrowWidth,
  endDirection,
  headTriangle,
  startDirection,
  type ArrowCurve,
} from "./arrowGeometry";
import { pointsInArea } from "./culling";
import type { VisibleArea } from "./viewMath";

export interface RelationshipArrowsProps {
  relationships: Relationship[];
  nodesById: ReadonlyMap<Id, Node>;
  /** when given, only arrows passing near this part of the board are put into the scene */
  drawnArea?: VisibleArea;
  selectedId?: Id | null;
  highlightIds?: ReadonlySet<Id> | null;
  highlightRelationshipIds?: ReadonlySet<Id>;
  showLabels?: boolean;
  arrowThickness?: number;
  arrowLabelFontSize?: number;
  onSelect(id: Id): void;
  onContextMenu?(id: Id, event: MouseEvent): void;
}

function traceCurve(context: Konva.Context, curve: ArrowCurve) {
  context.beginPath();
  context.moveTo(curve.start.x, curve.start.y);
  context.quadraticCurveTo(curve.c1.x, curve.c1.y, curve.mid.x, curve.mid.y);
  context.quadraticCurveTo(curve.c2.x, curve.c2.y, curve.end.x, curve.end.y);
}

interface ArrowProps {
  relationship: Relationship;
  curve: ArrowCurve;
  emphasised: boolean;
  dimmed: boolean;
  thickness: number;
  fontSize: number;
  showLabel: boolean;
  onSelect(id: Id): void;
  onContextMenu?(id: Id, event: MouseEvent): void;
}

const Arrow = memo(function Arrow(props: ArrowProps) {
  const { relationship: r } = props;
  const { curve } = props;
  const width = arrowWidth(props.thickness, props.emphasised);
  const head = arrowheadSize(width);
  const colour = arrowColour(props.emphasised);
  const stop = (e: Konva.KonvaEventObject<Event>) => {
    e.cancelBubble = true;
  };
  return (
    <>
      <Group
        name="arrow"
        id={`arrow-${r.id}`}
        opacity={props.dimmed ? 0.35 : 1}
        onMouseDown={stop}
        onClick={(e) => {
          stop(e);
          props.onSelect(r.id);
        }}
        onTap={(e) => {
          stop(e);
          props.onSelect(r.id);
        }}
        onContextMenu={(e) => {
          stop(e);
          e.evt.preventDefault();
          props.onSelect(r.id);
          props.onContextMenu?.(r.id, e.evt);
        }}
      >
        <Shape
          stroke={colour}
          strokeWidth={width}
          hitStrokeWidth={20}
          lineCap="round"
          perfectDrawEnabled={false}
          sceneFunc={(context, shape) => {
            traceCurve(context, curve);
            context.strokeShape(shape);
          }}
        />
        <Line points={headTriangle(curve.end, endDirection(curve), head)} closed fill={colour} />
        {r.bidirectional && (
          <Line points={headTriangle(curve.start, startDirection(curve), head)} closed fill={colour} />
        )}
      </Group>
      {props.showLabel && r.type !== "" && (
        <Label x={curve.mid.x} y={curve.mid.y} listening={false}>
          <Tag fill="rgba(255,255,255,0.9)" stroke="#cbd5e1" strokeWidth={1} cornerRadius={6} />
          <Text text={r.type} fill="#0f172a" fontSize={props.fontSize} align="center" padding={6} />
        </Label>
      )}
    </>
  );
});

/** The arrows between cards, in the order of the list, later ones on top. */
export const RelationshipArrows = memo(function RelationshipArrows(props: RelationshipArrowsProps) {
  // A curve stays the same object while its arrow and both cards do, so unchanged arrows are not drawn again.
  const curves = useRef(new WeakMap<Relationship, { source: Node; target: Node; curve: ArrowCurve }>());
  const curveOf = (r: Relationship, source: Node, target: Node) => {
    const known = curves.current.get(r);
    if (known && known.source === source && known.target === target) return known.curve;
    const curve = arrowCurve(source, target, r);
    curves.current.set(r, { source, target, curve });
    return curve;
  };
  const showLabels = props.showLabels ?? true;
  const thickness = props.arrowThickness ?? 2;
  const fontSize = props.arrowLabelFontSize ?? 12;
  return (
    <>
      {props.relationships.map((r) => {
        const source = props.nodesById.get(r.sourceId);
        const target = props.nodesById.get(r.targetId);
        if (!source || !target) return null;
        const curve = curveOf(r, source, target);
        const { start, c1, mid, c2, end } = curve;
        if (props.drawnArea && !pointsInArea(props.drawnArea, [start, c1, mid, c2, end])) return null;
        const highlight = props.highlightIds;
        return (
          <Arrow
            key={r.id}
            relationship={r}
            curve={curve}
            emphasised={r.id === props.selectedId || (props.highlightRelationshipIds?.has(r.id) ?? false)}
            dimmed={highlight != null && !highlight.has(r.sourceId) && !highlight.has(r.targetId)}
            thickness={thickness}
            fontSize={fontSize}
            showLabel={showLabels}
            onSelect={props.onSelect}
            onContextMenu={props.onContextMenu}
          />
        );
      })}
    </>
  );
});
