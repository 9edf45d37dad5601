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
  now?: () => number;
  pause?: () => Promise<void>;
}

/**
 * A checkpoint for work that reports its steps: called at each step, it gives the window back
 * (showing the step first) once a slice of work has passed since it last did, or when the kind of
 * step changes, and otherwise returns at once. A slice lasts `sliceMs`, or longer where the pauses
 * take long (see `WORK_PER_PAUSE`), up to `MAX_SLICE_MS`.
 */
export function pacedSteps<Step extends { step: string }>(
  show: (step: Step) => void,
  { sliceMs = SLICE_MS, now = () => performance.now(), pause = nextPaint }: PacingOptions = {},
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
    slice = Math.min(Math.max(sliceMs, MAX_SLICE_MS), Math.max(sliceMs, WORK_PER_PAUSE * pauseCost));
  };
}
