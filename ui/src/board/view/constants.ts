/** Fixed numbers of the board, in board units unless named otherwise. */
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 3;
export const DEFAULT_ZOOM = 0.7;
export const GRID_STEP = 35;
export const GRID_OVERSCAN = 400;
export const BACKGROUND_OVERSCAN = 2000;
export const WHEEL_ZOOM_FACTOR = 1.05;
export const KEY_ZOOM_FACTOR = 1.1;
export const ALIGNMENT_THRESHOLD = 4;
/** Screen pixels kept free on every side by zoom-to-fit. */
export const FIT_MARGIN = 120;
export const VIEW_ANIMATION_MS = 300;
export const DROP_CASCADE_OFFSET = 26;
/** Screen pixels the pointer must travel before a drag starts. */
export const DRAG_START_DISTANCE = 3;
/** A view that changes frame after frame is drawn again in full once it has rested this long (ms). */
export const VIEW_SETTLE_MS = 120;
