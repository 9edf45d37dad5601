import { act, renderHook } from "@testing-library/react";
import { useRef, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { aNode, aRelationship } from "../testing/records";
import type { Id, Node, Relationship } from "../types";
import { keepPresentCards, useSelectionPruning } from "./useSelectionPruning";

describe("keepPresentCards", () => {
  const nodes = [1, 2, 3].map((id) => aNode(id, 1));
  it.each([
    ["all present", [1, 3], [1, 3]],
    ["one gone", [1, 9], [1]],
    ["all gone", [8, 9], []],
    ["nothing selected", [], []],
  ])("%s", (_name, selected, kept) => {
    expect([...keepPresentCards(new Set(selected), nodes)]).toEqual(kept);
  });

  it("answers the same set when nothing left, so the root does not render again", () => {
    const selection = new Set([1, 2]);
    expect(keepPresentCards(selection, nodes)).toBe(selection);
  });
});

// The root's selection state with the pruning installed, fed with the stores' contents.
function renderRoot(selected: Id[], arrow: Id | null, onSelectionEmptied = vi.fn()) {
  return renderHook(
    ({ nodes, relationships }: { nodes: Node[]; relationships: Relationship[] }) => {
      const [selectedNodeIds, setSelectedNodeIds] = useState<Set<Id>>(new Set(selected));
      const [selectedRelationshipId, setSelectedRelationshipId] = useState<Id | null>(arrow);
      const selection = useRef(selectedNodeIds);
      selection.current = selectedNodeIds;
      useSelectionPruning({
        nodes,
        relationships,
        selection,
        setSelectedNodeIds,
        selectedRelationshipId,
        setSelectedRelationshipId,
        onSelectionEmptied,
      });
      return { selectedNodeIds, selectedRelationshipId };
    },
    { initialProps: { nodes: [1, 2, 3].map((id) => aNode(id, 1)), relationships: [aRelationship(10, 1, 2)] } },
  );
}

describe("useSelectionPruning", () => {
  it("drops removed cards and a removed arrow from the selection", () => {
    const emptied = vi.fn();
    const view = renderRoot([2, 3], 10, emptied);
    act(() => view.rerender({ nodes: [1, 2].map((id) => aNode(id, 1)), relationships: [aRelationship(10, 1, 2)] }));
    expect([...view.result.current.selectedNodeIds]).toEqual([2]);
    expect(view.result.current.selectedRelationshipId).toBe(10);
    expect(emptied).not.toHaveBeenCalled();

    act(() => view.rerender({ nodes: [aNode(1, 1)], relationships: [] }));
    expect(view.result.current.selectedNodeIds.size).toBe(0);
    expect(view.result.current.selectedRelationshipId).toBeNull();
    expect(emptied).toHaveBeenCalledTimes(1);
  });

  it("keeps the selection while its cards stay, whatever else changes", () => {
    const view = renderRoot([1], null);
    const before = view.result.current.selectedNodeIds;
    act(() => view.rerender({ nodes: [1, 4].map((id) => aNode(id, 1)), relationships: [] }));
    expect(view.result.current.selectedNodeIds).toBe(before);
  });
});
