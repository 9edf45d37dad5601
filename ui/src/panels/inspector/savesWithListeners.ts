import { DelayedSaves, type SaveState } from "./delayedSaves";

/** A card's notes and tags as the inspector holds them. */
export interface NotesTags<N> {
  node: N;
  notes: string;
  tags: string[];
}

export type SaveListener<S extends string> = (slot: S, state: SaveState) => void;

/**
 * Delayed saves whose save lines are shown by whoever listens to a key at the moment: the card or
 * project on screen. Saves of keys nobody shows go on and report to nobody.
 */
export function savesWithListeners<K, S extends string, V>(delayMs: number, send: (key: K, value: V) => Promise<unknown>) {
  const listeners = new Map<K, SaveListener<S>>();
  const saves = new DelayedSaves<K, S, V>({
    delayMs,
    send,
    onState: (key, slot, state) => listeners.get(key)?.(slot, state),
  });
  return {
    saves,
    /** Shows the key's save lines through `listener` until the returned removal runs. */
    listen(key: K, listener: SaveListener<S>): () => void {
      listeners.set(key, listener);
      return () => {
        if (listeners.get(key) === listener) listeners.delete(key);
      };
    },
  };
}

export type SavesWithListeners<K, S extends string, V> = ReturnType<typeof savesWithListeners<K, S, V>>;

/** Notes and tags save 1,000 ms after the last edit. */
export const SAVE_DELAY_MS = 1000;
