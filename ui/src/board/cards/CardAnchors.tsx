import type Konva from "konva";
import { Group, Line, Rect } from "react-konva";

export type AnchorName = "top" | "right" | "bottom" | "left";

const ANCHORS: { name: AnchorName; x: number; y: number; points: number[] }[] = [
  { name: "top", x: 100, y: -12, points: [-10, 3, 0, -14, 10, 3, 0, -6] },
  { name: "right", x: 212, y: 40, points: [-3, -10, 14, 0, -3, 10, 6, 0] },
  { name: "bottom", x: 100, y: 92, points: [-10, -3, 0, 14, 10, -3, 0, 6] },
  { name: "left", x: -12, y: 40, points: [3, -10, -14, 0, 3, 10, -6, 0] },
];

interface CardAnchorsProps {
  /** the anchor that a new arrow is being drawn from, hidden meanwhile */
  activeAnchor: AnchorName | null;
  /** Space is held: a press pans the board */
  panMode: boolean;
  onHover(cursor: string): void;
  /** a press on an anchor; the board follows the pointer from there */
  onPress(anchor: AnchorName, event: MouseEvent): void;
}

function grow(group: Konva.Group, scale: number) {
  group.to({ scaleX: scale, scaleY: scale, duration: 0.08 });
}

/** The four small arrowheads around a hovered card from which a new arrow is drawn. */
export function CardAnchors({ activeAnchor, panMode, onHover, onPress }: CardAnchorsProps) {
  return (
    <>
      {ANCHORS.map((anchor) => (
        <Group
          key={anchor.name}
          name={`anchor-${anchor.name}`}
          x={anchor.x}
          y={anchor.y}
          visible={activeAnchor !== anchor.name}
          onMouseEnter={(e) => {
            onHover("crosshair");
            grow(e.currentTarget as Konva.Group, 1.3);
          }}
          onMouseLeave={(e) => {
            onHover("pointer");
            grow(e.currentTarget as Konva.Group, 1);
          }}
          onMouseDown={(e) => {
            if (panMode) return;
            e.cancelBubble = true;
            if (e.evt.button === 0) onPress(anchor.name, e.evt);
          }}
          onClick={(e) => {
            e.cancelBubble = true;
          }}
        >
          {/* Invisible, but filled: only filled shapes catch the pointer. */}
          <Rect x={-16} y={-16} width={32} height={32} fill="transparent" />
          <Line points={anchor.points} closed fill="#475569" listening={false} />
        </Group>
      ))}
    </>
  );
}
