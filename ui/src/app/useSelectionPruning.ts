// Cards and arrows that leave the stores (a generated view regrown or cleared, an undo, a removal)
// leave the selection as well, so nothing counts, inspects or offers to remove what is gone.
import { type RefObject, useEffect } from "react";
import type { Id, Node, Relationship } from "../types";

/** The selection without the cards that are no longer on the board; the same set when none left. */
export function keepPresentCards(selection: ReadonlySet<Id>, nodes: readonly Node[]): ReadonlySet<Id> {
  if (selection.size === 0) return selection;
  const present = new Set(nodes.map((node) => node.id));
  for (const id of selection) {
    if (!present.has(id)) return new Set([...selection].filter((kept) => present.has(kept)));
  }
  return selection;
}

interface SelectionPruningInputs {
  nodes: readonly Node[];
  relationships: readonly Relationship[];
  /** The selection as it is now (kept current by the root on every render). */
  selection: RefObject<ReadonlySet<Id>>;
  setSelectedNodeIds(ids: Set<Id>): void;
  selectedRelationshipId: Id | null;
  setSelectedRelationshipId(id: Id | null): void;
  /** Runs when the pruning empties the selection: the inspector's highlight goes off with it. */
  onSelectionEmptied(): void;
}

export function useSelectionPruning(inputs: SelectionPruningInputs): void {
  const { nodes, relationships, selection, setSelectedNodeIds, onSelectionEmptied } = inputs;
  useEffect(() => {
    const current = selection.current;
    const kept = keepPresentCards(current, nodes);
    if (kept === current) return;
    setSelectedNodeIds(new Set(kept));
    if (kept.size === 0) onSelectionEmptied();
  }, [nodes, selection, setSelectedNodeIds, onSelectionEmptied]);

  const { selectedRelationshipId, setSelectedRelationshipId } = inputs;
  useEffect(() => {
    if (selectedRelationshipId == null) return;
    if (!relationships.some((relationship) => relationship.id === selectedRelationshipId)) {
      setSelectedRelationshipId(null);
    }
  }, [relationships, selectedRelationshipId, setSelectedRelationshipId]);
}
