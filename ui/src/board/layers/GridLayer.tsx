import { memo, useMemo } from "react";
import { Rect, Shape } from "react-konva";
import { backgroundRect, gridLines } from "./gridLines";
import type { VisibleArea } from "../view/viewMath";

interface GridLayerProps {
  area: VisibleArea;
  showGrid: boolean;
  dark: boolean;
}

// Fixed attributes are shared: an attribute given as a new array or object on every render of the
// board would make the scene draw this layer again each time, also while only the view moves.
const GRADIENT_START = { x: 0, y: 0 };
const LIGHT_STOPS = [0, "#ffffff", 1, "#f1f5f9"];
const DARK_STOPS = [0, "#1f2937", 1, "#1a2332"];

/** The background and, when shown, the grid lines; nothing here takes the pointer. */
export const GridLayer = memo(function GridLayer({ area, showGrid, dark }: GridLayerProps) {
  const background = useMemo(() => backgroundRect(area), [area]);
  const gradientEnd = useMemo(() => ({ x: background.width, y: background.height }), [background]);
  const lines = useMemo(() => (showGrid ? gridLines(area) : null), [area, showGrid]);
  return (
    <>
      <Rect
        name="background"
        {...background}
        fillLinearGradientStartPoint={GRADIENT_START}
        fillLinearGradientEndPoint={gradientEnd}
        fillLinearGradientColorStops={dark ? DARK_STOPS : LIGHT_STOPS}
        perfectDrawEnabled={false}
      />
      {lines && (
        <Shape
          name="grid-lines"
          stroke={dark ? "#374151" : "#cbd5e1"}
          strokeWidth={1.1}
          opacity={0.6}
          perfectDrawEnabled={false}
          sceneFunc={(context, shape) => {
            context.beginPath();
            for (const x of lines.vertical) {
              context.moveTo(x, lines.y0);
              context.lineTo(x, lines.y1);
            }
            for (const y of lines.horizontal) {
              context.moveTo(lines.x0, y);
              context.lineTo(lines.x1, y);
            }
            context.strokeShape(shape);
          }}
        />
      )}
    </>
  );
});
