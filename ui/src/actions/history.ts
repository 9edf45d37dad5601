// Undo and redo of the board's history; the store runs its steps one at a time.
import { useUndoStore } from "../stores/undoStore";
import { defineAction } from "./action";

export const undo = defineAction({
  id: "undo",
  label: "Undo",
  keys: ["Mod", "Z"],
  enabled: () => useUndoStore.getState().canUndo,
  run: (operations) => operations.onUndo(),
});

export const redo = defineAction({
  id: "redo",
  label: "Redo",
  keys: ["Mod", "Shift", "Z"],
  enabled: () => useUndoStore.getState().canRedo,
  run: (operations) => operations.onRedo(),
});
