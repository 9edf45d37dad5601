import type { Id, Relationship } from "../types";

/** The selected cards and every card joined to one of them by an arrow, for the inspector's highlight. */
export function relationshipHighlight(selected: ReadonlySet<Id>, relationships: readonly Relationship[]): Set<Id> {
  const lit = new Set(selected);
  for (const relationship of relationships) {
    if (selected.has(relationship.sourceId) || selected.has(relationship.targetId)) {
      lit.add(relationship.sourceId);
      lit.add(relationship.targetId);
    }
  }
  return lit;
}
