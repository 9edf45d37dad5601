import { memo } from "react";
import { Group, Path } from "react-konva";
import type { Id, Node } from "../../types";
import { cardInArea } from "../view/culling";
import type { VisibleArea } from "../view/viewMath";

export interface PrivilegeShieldsProps {
  nodes: readonly Node[];
  /** flagged cards; none while the shield is off */
  matches: ReadonlyMap<Id, boolean> | null | undefined;
  /** when given, only shields of cards meeting this part of the board are put into the scene */
  drawnArea?: VisibleArea;
}

// The outline icon set's shield, drawn on a 24 × 24 grid.
const SHIELD_PATH = "M12 22s-8-4-8-10V5l8-3 8 3v7c0 6-8 10-8 10Z";

/** A shield standing on the top edge of every flagged card, at its right-hand end. */
export const PrivilegeShields = memo(function PrivilegeShields({ nodes, matches, drawnArea }: PrivilegeShieldsProps) {
  if (!matches || matches.size === 0) return null;
  return (
    <>
      {nodes.map((node) => {
        if (!matches.get(node.id)) return null;
        if (drawnArea && !cardInArea(drawnArea, node)) return null;
        return (
          <Group key={node.id} name="shield" id={`shield-${node.id}`} x={node.posX + 194} y={node.posY - 12}>
            <Path
              data={SHIELD_PATH}
              x={-9}
              y={-9}
              scaleX={0.9}
              scaleY={0.9}
              fill="#b45309"
              stroke="#7c2d12"
              strokeWidth={1.2}
              shadowColor="rgba(0,0,0,0.25)"
              shadowBlur={8}
              shadowOffsetX={0}
              shadowOffsetY={3}
              perfectDrawEnabled={false}
            />
          </Group>
        );
      })}
    </>
  );
});
