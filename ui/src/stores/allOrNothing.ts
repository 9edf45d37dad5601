// A step of the history is several calls to the native side; when one of them fails, the calls
// that went through are taken back, so the board is never left half changed.

/** Registers how to take back one part of the work that has just been done. */
export type TakeBack = (takeBack: () => Promise<void>) => void;

/**
 * Runs `work`, which registers a take-back for each part it has done. When `work` fails, the parts
 * are taken back newest first and the failure is passed on; a take-back that fails is logged and
 * the others still run.
 */
export async function allOrNothing<T>(work: (done: TakeBack) => Promise<T>): Promise<T> {
  const takeBacks: (() => Promise<void>)[] = [];
  try {
    return await work((takeBack) => takeBacks.push(takeBack));
  } catch (failure) {
    for (const takeBack of takeBacks.reverse()) {
      try {
        await takeBack();
      } catch (takeBackFailure) {
        console.error("[undo] a part done before the failure could not be taken back", takeBackFailure);
      }
    }
    throw failure;
  }
}
