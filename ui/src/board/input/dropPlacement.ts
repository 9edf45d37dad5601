import { lastComponent } from "../../shared/pathNames";
import { DROP_CASCADE_OFFSET } from "../view/constants";
import type { Point } from "../view/viewMath";

export interface DropInput {
  path: string;
  posX: number;
  posY: number;
}

export interface DropPlan {
  inputs: DropInput[];
  /** some dropped item was hidden (its name starts with a dot) and was left out */
  hadHidden: boolean;
}

/**
 * Which dropped paths become cards and where: paths without a folder separator and hidden
 * items are left out; the first card's corner is the drop point, the others cascade.
 */
export function planDrop(paths: readonly string[], point: Point): DropPlan {
  const withFolder = paths.filter((p) => p.includes("/"));
  const visible = withFolder.filter((p) => !lastComponent(p).startsWith("."));
  return {
    hadHidden: visible.length < withFolder.length,
    inputs: visible.map((path, i) => ({
      path,
      posX: point.x + DROP_CASCADE_OFFSET * i,
      posY: point.y + DROP_CASCADE_OFFSET * i,
    })),
  };
}
