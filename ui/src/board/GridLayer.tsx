import { useMemo } from "react";
import { Rect, Shape } from "react-konva";
import { backgroundRect, gridLines } from "./gridLines";
import type { VisibleArea } from "./viewMath";

interface GridLayerProps {
  area: VisibleArea;
  showGrid: boolean;
  dark: boolean;
}

/** The background and, when shown, the grid lines; nothing here takes the pointer. */
export function GridLayer({ area, showGrid, dark }: GridLayerProps) {
  const background = backgroundRect(area);
  const lines = useMemo(() => (showGrid ? gridLines(area) : null), [area, showGrid]);
  return (
    <>
      <Rect
        name="background"
        {...background}
        fillLinearGradientStartPoint={{ x: 0, y: 0 }}
        fillLinearGradientEndPoint={{ x: background.width, y: background.height }}
        fillLinearGradientColorStops={dark ? [0, "#1f2937", 1, "#1a2332"] : [0, "#ffffff", 1, "#f1f5f9"]}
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
}
