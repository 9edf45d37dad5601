interface Link {
  sourceId: number;
  targetId: number;
  bidirectional: boolean;
}

/**
 * A two-way arrow is refused when a two-way arrow joins the two cards in either direction;
 * a one-way arrow when a one-way arrow already goes from the same source to the same target.
 */
export function isDuplicateRelationship(
  existing: readonly Link[],
  sourceId: number,
  targetId: number,
  bidirectional: boolean,
): boolean {
  return existing.some((r) =>
    bidirectional
      ? r.bidirectional &&
        ((r.sourceId === sourceId && r.targetId === targetId) ||
          (r.sourceId === targetId && r.targetId === sourceId))
      : !r.bidirectional && r.sourceId === sourceId && r.targetId === targetId,
  );
}
