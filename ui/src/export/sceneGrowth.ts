// The part of the board an export puts into the scene while it draws a stretch of rows. It reaches a
// margin beyond the stretch (what a card or an arrow draws outside its own box) and grows downwards
// a step at a time, so that no change of the scene mounts more than a step's worth of cards and
// arrows before the window is given back.
import type { BoardArea } from "./boardArea";

/** Board units² that one change of the scene may add: a row of cards across a wide board. */
export const SCENE_STEP_AREA = 1 << 19;

/** The board's columns the image covers, and the rows of the stretch to draw (board units). */
export interface SceneStretch {
  left: number;
  width: number;
  top: number;
  bottom: number;
}

/**
 * The scene's areas, in order, that end with the whole `stretch` and `margin` around it in the
 * scene, when the scene last reached down to `shownBottom` (null: the scene shows the screen's
 * cards, which the first area takes away, putting nothing in their place).
 */
export function sceneSteps(stretch: SceneStretch, margin: number, shownBottom: number | null): BoardArea[] {
  const left = stretch.left - margin;
  const width = stretch.width + 2 * margin;
  const top = stretch.top - margin;
  const bottom = stretch.bottom + margin;
  const step = Math.max(1, SCENE_STEP_AREA / width);
  const area = (reach: number): BoardArea => ({ left, top, width, height: reach - top });
  let reach = shownBottom === null ? top : Math.min(bottom, Math.max(top, shownBottom));
  const steps = [area(reach)];
  while (reach < bottom) {
    reach = Math.min(bottom, reach + step);
    steps.push(area(reach));
  }
  return steps;
}
