import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { useUndoStore } from "../stores/undoStore";
import { aNode, aRelationship } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { useCardActions } from "./useCardActions";

const CARD = aNode(11, 1, { fileName: "a.txt" });

let bridge: FakeBridge;
let release: () => void;

/** Answers `name` only when the test releases it, so the project can change meanwhile. */
function answerLater(name: string, answer: unknown) {
  bridge.handle(name, () => new Promise((done) => (release = () => done(answer))));
}

beforeEach(() => {
  resetDataStores();
  bridge = installFakeBridge();
  useProjectStore.setState({ currentProjectId: 1 });
  useNodeStore.setState({ nodes: [CARD] });
  useUndoStore.getState().clear();
  for (const level of ["debug", "log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

type Cards = ReturnType<typeof useCardActions>;

const ACTIONS: [string, string, unknown, (cards: Cards) => Promise<unknown>][] = [
  ["adding dropped files", "add_nodes", [aNode(12, 1)], (cards) => cards.handleDropFiles(["/home/u/b.txt"], { x: 0, y: 0 })],
  ["renaming a card", "rename_node", { ...CARD, displayName: "Memo" }, (cards) => cards.renameNode(CARD, "Memo")],
  ["removing the selection", "delete_node", null, (cards) => cards.removeSelectedNodes()],
  [
    "drawing an arrow",
    "create_relationship",
    aRelationship(30, 11, 12),
    (cards) =>
      cards.createRelationship({
        project_id: 1,
        source_id: 11,
        target_id: 12,
        type: "",
        bidirectional: false,
        control_x: 0,
        control_y: 0,
      }),
  ],
];

describe("history entries of the root's card actions", () => {
  it.each(ACTIONS.flatMap(([what, command, answer, act]) => [
    [what, false, 1, command, answer, act],
    [what, true, 0, command, answer, act],
  ] as const))("%s, another project made current meanwhile: %s, records %i entries", async (_what, switched, entries, command, answer, act) => {
    answerLater(command, answer);
    const { result } = renderHook(() =>
      useCardActions({ selection: { current: new Set([CARD.id]) }, setSelection() {}, onHiddenFiles() {} }),
    );
    const running = act(result.current);
    await vi.waitFor(() => expect(bridge.callsOf(command)).toHaveLength(1));
    if (switched) {
      useProjectStore.setState({ currentProjectId: 2 });
      useUndoStore.getState().clear();
    }
    release();
    await running;
    expect(useUndoStore.getState().past).toHaveLength(entries);
  });
});
