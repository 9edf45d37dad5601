import type Konva from "konva";
import { memo, useMemo, useRef } from "react";
import { Group, Label, Line, Shape, Tag, Text } from "react-konva";
import type { Id, Node, Relationship } from "../../types";
import {
  arrowColour,
  arrowheadSize,
  arrowWidth,
  endDirection,
  headTriangle,
  startDirection,
  type ArrowCurve,
} from "../arrows/arrowGeometry";
import { ArrowCurveCache, layOutArrows, type ArrowLayout } from "../arrows/arrowLayout";
import { areaBox } from "../cards/cardLayout";
import type { BoardDetail } from "../view/levelOfDetail";
import { PlainArrows } from "./PlainArrows";
import type { VisibleArea } from "../view/viewMath";

export interface RelationshipArrowsProps {
  relationships: Relationship[];
  nodesById: ReadonlyMap<Id, Node>;
  /** when given, only arrows passing near this part of the board are put into the scene */
  drawnArea?: VisibleArea;
  /** the drawable arrows of `relationships` and `nodesById` with their curves; worked out here when absent */
  layout?: ArrowLayout;
  /** "plain": arrows are drawn as bare curves, except the selected one and the one under the pointer */
  detail?: BoardDetail;
  /** in plain detail, the arrow under the pointer, drawn on its own so that it takes the pointer */
  pointerArrowId?: Id | null;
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
  const curves = useRef(new ArrowCurveCache());
  const ownLayout = useMemo(
    () => (props.layout ? null : layOutArrows(props.relationships, props.nodesById, curves.current)),
    [props.layout, props.relationships, props.nodesById],
  );
  const layout = props.layout ?? ownLayout!;
  const drawnArrows = useMemo(
    () =>
      props.drawnArea ? layout.index.query(areaBox(props.drawnArea)).map((at) => layout.arrows[at]) : layout.arrows,
    [layout, props.drawnArea],
  );
  const plain = props.detail === "plain";
  const { selectedId, pointerArrowId } = props;
  const showLabels = props.showLabels ?? true;
  const thickness = props.arrowThickness ?? 2;
  const fontSize = props.arrowLabelFontSize ?? 12;
  const { shown, plainArrows } = useMemo(() => {
    if (!plain) return { shown: drawnArrows, plainArrows: null };
    const live = ({ relationship: r }: { relationship: Relationship }) => r.id === selectedId || r.id === pointerArrowId;
    return { shown: drawnArrows.filter(live), plainArrows: drawnArrows.filter((arrow) => !live(arrow)) };
  }, [drawnArrows, plain, selectedId, pointerArrowId]);
  return (
    <>
      {plainArrows && (
        <PlainArrows
          arrows={plainArrows}
          selectedId={props.selectedId}
          highlightIds={props.highlightIds}
          highlightRelationshipIds={props.highlightRelationshipIds}
          thickness={thickness}
        />
      )}
      {shown.map(({ relationship: r, curve }) => {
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
            showLabel={showLabels && !plain}
            onSelect={props.onSelect}
            onContextMenu={props.onContextMenu}
          />
        );
      })}
    </>
  );
});
