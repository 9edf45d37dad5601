import { Layer, Line } from "react-konva";
import type { AlignmentGuide } from "../input/alignmentGuides";
import type { VisibleArea } from "../view/viewMath";

/** How far past the visible area a guide line runs, in board units. */
const GUIDE_OVERRUN = 2000;

/** The dashed lines a dragged card lines up on, across the visible part of the board. */
export function AlignmentGuideLayer({ guide, area }: { guide: AlignmentGuide | null; area: VisibleArea }) {
  if (!guide || (guide.x === undefined && guide.y === undefined)) return null;
  const line = { stroke: "#0ea5e9", strokeWidth: 2, dash: [8, 6], opacity: 0.85 };
  return (
    <Layer name="alignment-guides" listening={false}>
      {guide.x !== undefined && (
        <Line
          points={[guide.x, area.top - GUIDE_OVERRUN, guide.x, area.top + area.height + GUIDE_OVERRUN]}
          {...line}
        />
      )}
      {guide.y !== undefined && (
        <Line
          points={[area.left - GUIDE_OVERRUN, guide.y, area.left + area.width + GUIDE_OVERRUN, guide.y]}
          {...line}
        />
      )}
    </Layer>
  );
}
