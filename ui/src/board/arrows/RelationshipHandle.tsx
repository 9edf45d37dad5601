import { Circle } from "react-konva";
import type { Id, Node, Relationship } from "../../types";
import type { RelationshipPatch } from "../../stores/relationshipStore";
import { DRAG_START_DISTANCE } from "../view/constants";
import { controlPoint, midpointOfCentres } from "./edgeGeometry";

export interface RelationshipHandleProps {
  relationships: Relationship[];
  nodesById: ReadonlyMap<Id, Node>;
  selectedId?: Id | null;
  onUpdate(id: Id, patch: RelationshipPatch): void;
}

/** The draggable control point of the selected arrow. */
export function RelationshipHandle({ relationships, nodesById, selectedId, onUpdate }: RelationshipHandleProps) {
  if (selectedId == null) return null;
  const r = relationships.find((candidate) => candidate.id === selectedId);
  const source = r && nodesById.get(r.sourceId);
  const target = r && nodesById.get(r.targetId);
  if (!r || !source || !target) return null;
  const at = controlPoint(source, target, r);
  const report = (position: { x: number; y: number }) => {
    const mid = midpointOfCentres(source, target);
    onUpdate(r.id, { controlX: position.x - mid.x, controlY: position.y - mid.y });
  };
  return (
    <Circle
      name="control-handle"
      id={`handle-${r.id}`}
      x={at.x}
      y={at.y}
      radius={6}
      fill="#3b82f6"
      stroke="#ffffff"
      strokeWidth={1.5}
      hitStrokeWidth={32}
      draggable
      dragDistance={DRAG_START_DISTANCE}
      onMouseDown={(e) => {
        e.cancelBubble = true;
      }}
      onClick={(e) => {
        e.cancelBubble = true;
      }}
      onDragMove={(e) => {
        e.cancelBubble = true;
        report(e.target.position());
      }}
      onDragEnd={(e) => {
        e.cancelBubble = true;
        report(e.target.position());
      }}
    />
  );
}
