import type Konva from "konva";
import { Group, Line, Rect } from "react-konva";
import { DRAG_START_DISTANCE } from "./constants";

export type AnchorName = "top" | "right" | "bottom" | "left";
type AnchorEvent = Konva.KonvaEventObject<MouseEvent | TouchEvent | DragEvent>;

const ANCHORS: { name: AnchorName; x: number; y: number; points: number[] }[] = [
  { name: "top", x: 100, y: -12, points: [-10, 3, 0, -14, 10, 3, 0, -6] },
  { name: "right", x: 212, y: 40, points: [-3, -10, 14, 0, -3, 10, 6, 0] },
  { name: "bottom", x: 100, y: 92, points: [-10, -3, 0, 14, 10, -3, 0, 6] },
  { name: "left", x: -12, y: 40, points: [3, -10, -14, 0, 3, 10, -6, 0] },
];

interface CardAnchorsProps {
  onHover(cursor: string): void;
  onDragStart(anchor: AnchorName, event: AnchorEvent): void;
  onDragMove(event: AnchorEvent): void;
  onDragEnd(event: AnchorEvent): void;
}

function grow(group: Konva.Group, scale: number) {
  group.to({ scaleX: scale, scaleY: scale, duration: 0.08 });
}

/** The four small arrowheads around a hovered card from which a new arrow is drawn. */
export function CardAnchors({ onHover, onDragStart, onDragMove, onDragEnd }: CardAnchorsProps) {
  return (
    <>
      {ANCHORS.map((anchor) => (
        <Group
          key={anchor.name}
          name={`anchor-${anchor.name}`}
          x={anchor.x}
          y={anchor.y}
          draggable
          dragDistance={DRAG_START_DISTANCE}
          onMouseEnter={(e) => {
            onHover("crosshair");
            grow(e.currentTarget as Konva.Group, 1.3);
          }}
          onMouseLeave={(e) => {
            onHover("pointer");
            grow(e.currentTarget as Konva.Group, 1);
          }}
          onMouseDown={(e) => {
            e.cancelBubble = true;
          }}
          onClick={(e) => {
            e.cancelBubble = true;
          }}
          onDragStart={(e) => {
            e.cancelBubble = true;
            e.currentTarget.opacity(0);
            onDragStart(anchor.name, e);
          }}
          onDragMove={(e) => {
            e.cancelBubble = true;
            onDragMove(e);
          }}
          onDragEnd={(e) => {
            e.cancelBubble = true;
            const group = e.currentTarget;
            group.position({ x: anchor.x, y: anchor.y });
            group.opacity(1);
            onDragEnd(e);
          }}
        >
          <Rect x={-16} y={-16} width={32} height={32} />
          <Line points={anchor.points} closed fill="#475569" listening={false} />
        </Group>
      ))}
    </>
  );
}
