// Saves of the page that wait (typed text, a view change) register how to finish them, so that all of
// them can be finished at once before the program ends.

type Finish = () => Promise<unknown>;

const finishers = new Set<{ finish: Finish }>();

/** Registers how to send a group of waiting saves now; answers the removal of the registration. */
export function registerPendingSaves(finish: Finish): () => void {
  const entry = { finish };
  finishers.add(entry);
  return () => {
    finishers.delete(entry);
  };
}

/**
 * Sends every waiting save now; settles once each group's saves, these and those already on their
 * way, have been answered. A group that fails does not hold up the others.
 */
export async function finishPendingSaves(): Promise<void> {
  const answers = [...finishers].map(async ({ finish }) => finish());
  for (const answer of await Promise.allSettled(answers)) {
    if (answer.status === "rejected") console.error("[app] finishing saves failed", answer.reason);
  }
}
