import type { NewRelationshipArgs } from "../../stores/relationshipStore";
import type { Id, Node, Relationship } from "../../types";
import { isDuplicateRelationship } from "./duplicateRule";
import { edgeOffsets, midpointOfCentres } from "./edgeGeometry";

/**
 * The arguments of a new arrow drawn from `sourceId` to `targetId`, or null when there is no
 * project or an arrow of that kind already joins the cards.
 */
export function newRelationshipArgs(
  projectId: Id | null | undefined,
  sourceId: Id,
  targetId: Id,
  bidirectional: boolean,
  nodes: readonly Node[],
  relationships: readonly Relationship[],
): NewRelationshipArgs | null {
  if (projectId == null) return null;
  const source = nodes.find((node) => node.id === sourceId);
  const target = nodes.find((node) => node.id === targetId);
  const point = source && target ? midpointOfCentres(source, target) : { x: 0, y: 0 };
  const offsets = edgeOffsets(source, target, point);
  if (isDuplicateRelationship(relationships, sourceId, targetId, bidirectional)) {
    console.debug("[app] relationship already exists, skipping create", { sourceId, targetId, bidirectional });
    return null;
  }
  console.log("[app] creating relationship", { sourceId, targetId, bidirectional });
  return {
    project_id: projectId,
    source_id: sourceId,
    target_id: targetId,
    type: "",
    bidirectional,
    control_x: 0,
    control_y: 0,
    start_dx: offsets.startDx,
    start_dy: offsets.startDy,
    end_dx: offsets.endDx,
    end_dy: offsets.endDy,
  };
}
