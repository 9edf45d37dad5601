// Long work in the page, cut into slices so that the window keeps painting and answering between
// them. A timer would be held back to a few milliseconds once timers nest, and an animation frame
// never comes while the window is hidden; a posted message runs as the next task, after the paint
// the window has due.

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

/** Slices this long keep a progress bar moving and cost the work a few per cent of its time. */
export const SLICE_MS = 100;

export interface PacingOptions {
  sliceMs?: number;
  now?: () => number;
  pause?: () => Promise<void>;
}

/**
 * A checkpoint for work that reports its steps: called at each step, it gives the window back
 * (showing the step first) once `sliceMs` have passed since it last did, or when the kind of step
 * changes, and otherwise returns at once.
 */
export function pacedSteps<Step extends { step: string }>(
  show: (step: Step) => void,
  { sliceMs = SLICE_MS, now = () => performance.now(), pause = nextTask }: PacingOptions = {},
): (step: Step) => Promise<void> {
  let sliceStart = now();
  let lastKind: string | null = null;
  return async (step) => {
    if (step.step === lastKind && now() - sliceStart < sliceMs) return;
    lastKind = step.step;
    show(step);
    await pause();
    sliceStart = now();
  };
}
