import { Arrow } from "react-konva";
import type { Node } from "../../types";
import { edgePoint } from "./edgeGeometry";
import type { DrawnArrow } from "./useArrowDrawing";

interface ArrowBeingDrawnProps {
  drawing: DrawnArrow | null;
  /** the card the arrow would join, whose edge its head then touches */
  target: Node | undefined;
  thickness: number;
  twoWay: boolean;
}

/** The dashed arrow that follows the pointer from a card's anchor while a new arrow is drawn. */
export function ArrowBeingDrawn({ drawing, target, thickness, twoWay }: ArrowBeingDrawnProps) {
  if (!drawing) return null;
  const end = target ? edgePoint(target, drawing.end) : drawing.end;
  return (
    <Arrow
      name="arrow-being-drawn"
      points={[drawing.start.x, drawing.start.y, end.x, end.y]}
      stroke="#3b82f6"
      strokeWidth={thickness}
      dash={[5, 5]}
      pointerLength={10}
      pointerWidth={10}
      pointerAtBeginning={twoWay}
      listening={false}
    />
  );
}
