// The arrows of the card shown in the inspector, split into those that come in and those that go out.
import type { Id, Node, Relationship } from "../../types";

export interface RelationshipRow {
  relationship: Relationship;
  /** The card at the arrow's other end. */
  otherId: Id;
}

/**
 * In the given order: an arrow whose target is the card comes in (from its source); otherwise one
 * whose source is the card goes out (to its target). An arrow from the card to itself therefore comes
 * in, once. Two-way arrows are listed by their stored direction.
 */
export function splitRelationships(
  nodeId: Id,
  relationships: readonly Relationship[],
): { incoming: RelationshipRow[]; outgoing: RelationshipRow[] } {
  const incoming: RelationshipRow[] = [];
  const outgoing: RelationshipRow[] = [];
  for (const relationship of relationships) {
    if (relationship.targetId === nodeId) incoming.push({ relationship, otherId: relationship.sourceId });
    else if (relationship.sourceId === nodeId) outgoing.push({ relationship, otherId: relationship.targetId });
  }
  return { incoming, outgoing };
}

/** The name a row gives the card at the other end. */
export function otherEndName(node: Pick<Node, "displayName" | "fileName"> | undefined): string {
  return node?.displayName || node?.fileName || "Unknown";
}

/** The arrow's label as a row shows it. */
export function relationshipTypeText(relationship: Pick<Relationship, "type">): string {
  return relationship.type || "unnamed";
}
