// Saves of typed text that wait for the typing to pause.
//
// Each key (a card, a project) has slots (notes, tags) with at most one waiting timer each. Whatever
// sends, a timer or an immediate save, sends the latest value recorded for the key, so a save that
// waited never stores older text than the one on screen, and saves of different keys never cancel
// each other.

export type SaveState = "idle" | "saving" | "saved";

export interface DelayedSavesOptions<K, S extends string, V> {
  delayMs: number;
  /** Stores the value; rejects when that failed. */
  send(key: K, value: V): Promise<unknown>;
  /** The save line of one slot of one key changed. */
  onState(key: K, slot: S, state: SaveState): void;
}

interface SlotState {
  timer: ReturnType<typeof setTimeout> | null;
  /** Grows with every save asked for; an answer only reports when no later save was asked for. */
  generation: number;
}

export class DelayedSaves<K, S extends string, V> {
  private readonly slots = new Map<K, Map<S, SlotState>>();
  private readonly latestValues = new Map<K, V>();
  /** Waiting timers and unanswered sends of each key. */
  private readonly outstanding = new Map<K, number>();
  /** Sends not yet answered, each settling (never rejecting) with its answer. */
  private readonly unanswered = new Set<Promise<void>>();

  constructor(private readonly options: DelayedSavesOptions<K, S, V>) {}

  /** Records the value and (re)starts the slot's timer; the line reads "saving" at once. */
  schedule(key: K, slot: S, value: V): void {
    const state = this.begin(key, slot);
    this.latestValues.set(key, value);
    const generation = state.generation;
    this.adjust(key, +1);
    state.timer = setTimeout(() => {
      state.timer = null;
      this.sendLatest(key, slot, generation);
      this.adjust(key, -1);
    }, this.options.delayMs);
  }

  /** Records the value and sends it at once, in place of the slot's waiting timer. */
  saveNow(key: K, slot: S, value: V): void {
    const state = this.begin(key, slot);
    this.latestValues.set(key, value);
    this.sendLatest(key, slot, state.generation);
  }

  /**
   * Sends every edit whose timer is still waiting at once, and settles when every send asked for so
   * far, these and the earlier ones, has been answered.
   */
  finishAll(): Promise<void> {
    for (const [key, byKey] of this.slots) {
      for (const [slot, state] of byKey) {
        if (state.timer === null) continue;
        clearTimeout(state.timer);
        state.timer = null;
        this.sendLatest(key, slot, state.generation);
        this.adjust(key, -1);
      }
    }
    return Promise.all([...this.unanswered]).then(() => undefined);
  }

  /** Whether the slot holds an edit whose timer has not yet sent it. */
  waiting(key: K, slot: S): boolean {
    return (this.slots.get(key)?.get(slot)?.timer ?? null) !== null;
  }

  /** The value last recorded for the key while a save of it waits or is on its way. */
  latest(key: K): V | undefined {
    return this.latestValues.get(key);
  }

  private begin(key: K, slot: S): SlotState {
    let byKey = this.slots.get(key);
    if (!byKey) {
      byKey = new Map();
      this.slots.set(key, byKey);
    }
    let state = byKey.get(slot);
    if (!state) {
      state = { timer: null, generation: 0 };
      byKey.set(slot, state);
    }
    if (state.timer !== null) {
      clearTimeout(state.timer);
      state.timer = null;
      this.adjust(key, -1);
    }
    state.generation += 1;
    this.options.onState(key, slot, "saving");
    return state;
  }

  private sendLatest(key: K, slot: S, generation: number): void {
    const value = this.latestValues.get(key) as V;
    this.adjust(key, +1);
    const current = () => this.slots.get(key)?.get(slot)?.generation === generation;
    let sent: Promise<unknown>;
    try {
      sent = Promise.resolve(this.options.send(key, value));
    } catch (failure) {
      sent = Promise.reject(failure);
    }
    const answered = sent.then(
      () => {
        this.adjust(key, -1);
        if (current()) this.options.onState(key, slot, "saved");
      },
      () => {
        this.adjust(key, -1);
        if (current()) this.options.onState(key, slot, "idle");
      },
    );
    this.unanswered.add(answered);
    void answered.then(() => this.unanswered.delete(answered));
  }

  private adjust(key: K, by: number): void {
    const count = (this.outstanding.get(key) ?? 0) + by;
    if (count > 0) {
      this.outstanding.set(key, count);
      return;
    }
    this.outstanding.delete(key);
    this.latestValues.delete(key);
  }
}
