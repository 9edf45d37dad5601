// Long work in the page, cut into slices so that the window keeps painting and answering between
// them. A timer would be held back to a few milliseconds once timers nest, and an animation frame
// never comes while the window is hidden; a posted message runs as the next task, but the web view
// may run it before the paint it has due. A pause therefore waits for the next frame, or for a
// posted message a while later when no frame comes.

/** Resolves in a task of its own, after the tasks already queued and the paint due before them. */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** How long a pause waits for a frame before it takes the window for hidden. */
export const FRAME_WAIT_MS = 100;

/** Resolves once the window has painted its next frame, or after `FRAME_WAIT_MS` without one. */
export function nextPaint(): Promise<void> {
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      // The frame's callbacks ran; the paint follows them before the next task.
      void nextTask().then(resolve);
    };
    const timer = setTimeout(finish, FRAME_WAIT_MS);
    requestAnimationFrame(finish);
  });
}

/** A frame this soon after the one before shows the window painting at its pace... */
export const SETTLED_FRAME_MS = 40;
/** ...which is waited for at most this long. */
export const SETTLE_LIMIT_MS = 400;

/**
 * Resolves once two frames in a row came close together, or after about `SETTLE_LIMIT_MS`: after a
 * change of the whole window (a dialog closed, an overlay shown) its first frames can each take a
 * tenth of a second, and work started meanwhile would keep the window from painting longer still.
 */
export async function framesSettled({ now = () => performance.now(), pause = nextPaint }: Pick<PacingOptions, "now" | "pause"> = {}) {
  const start = now();
  for (let last = start; now() - start < SETTLE_LIMIT_MS; ) {
    await pause();
    const at = now();
    if (at - last < SETTLED_FRAME_MS) return;
    last = at;
  }
}

/** Slices this long keep a progress bar moving; a window that paints slowly gets longer ones. */
export const SLICE_MS = 100;

/**
 * A slice is at least this many times as long as the window took to paint in the last pauses, so
 * that the pauses cost the work less than a tenth of its time.
 */
export const WORK_PER_PAUSE = 12;

/** However slowly the window paints, it is given back at least this often. */
export const MAX_SLICE_MS = 200;

export interface PacingOptions {
  sliceMs?: number;
  /** the longest slice, however slowly the window paints (`MAX_SLICE_MS` unless given) */
  maxSliceMs?: number;
  /**
   * When given, a slice lasts this long less what the window took to paint in the last pauses
   * (between `sliceMs` and `maxSliceMs`): frames come about this far apart, and the pauses cost
   * the work as little as that allows.
   */
  frameGapMs?: number;
  now?: () => number;
  pause?: () => Promise<void>;
}

/**
 * A checkpoint for work that reports its steps: called at each step, it gives the window back
 * (showing the step first) once a slice of work has passed since it last did, or when the kind of
 * step changes, and otherwise returns at once. A slice lasts `sliceMs`, or longer where the pauses
 * take long (see `WORK_PER_PAUSE`), up to `maxSliceMs`; with `frameGapMs`, what the gap between
 * frames leaves of it.
 */
export function pacedSteps<Step extends { step: string }>(
  show: (step: Step) => void,
  { sliceMs = SLICE_MS, maxSliceMs = MAX_SLICE_MS, frameGapMs, now = () => performance.now(), pause = nextPaint }: PacingOptions = {},
): (step: Step) => Promise<void> {
  let sliceStart = now();
  let slice = sliceMs;
  let pauseCost: number | null = null;
  let lastKind: string | null = null;
  return async (step) => {
    if (step.step === lastKind && now() - sliceStart < slice) return;
    lastKind = step.step;
    show(step);
    const pausing = now();
    await pause();
    sliceStart = now();
    const took = sliceStart - pausing;
    // Smoothed: one slow paint does not stretch the slices for long.
    pauseCost = pauseCost === null ? took : (3 * pauseCost + took) / 4;
    const wanted = frameGapMs === undefined ? WORK_PER_PAUSE * pauseCost : frameGapMs - pauseCost;
    slice = Math.min(Math.max(sliceMs, maxSliceMs), Math.max(sliceMs, wanted));
  };
}
