import type { Id } from "../types";

/**
 * Re-creating a card or an arrow gives it a new id. Entries of the history name the ids they
 * saw; this table leads each replaced id to its successor so older entries keep working.
 */
export class IdSuccession {
  private readonly next = new Map<Id, Id>();

  record(previous: Id, replacement: Id) {
    if (previous !== replacement) this.next.set(previous, replacement);
  }

  current(id: Id): Id {
    let found = id;
    // The chain is finite: every step goes to an id handed out later by the database.
    for (let steps = 0; steps < 10_000; steps += 1) {
      const successor = this.next.get(found);
      if (successor === undefined) return found;
      found = successor;
    }
    return found;
  }

  clear() {
    this.next.clear();
  }
}

/** Successions of card ids and of arrow ids for the life of one history. */
export const nodeIds = new IdSuccession();
export const relationshipIds = new IdSuccession();
