import { create } from "zustand";
import type { ReplacedView, UndoCommand } from "./undoCommands";
import { nodeIds, relationshipIds } from "./undoIds";

export const UNDO_LIMIT = 50;

export interface UndoState {
  past: UndoCommand[];
  future: UndoCommand[];
  canUndo: boolean;
  canRedo: boolean;
  lastAction: string | null;
  push(command: UndoCommand): void;
  undo(): Promise<void>;
  redo(): Promise<void>;
  clear(): void;
  /** Ends the entries that refer to the cards or arrows of a regrown or cleared view. */
  forgetView(view: ReplacedView): void;
}

// Undo and redo run one at a time, in the order asked, so no entry is applied twice.
let steps: Promise<void> = Promise.resolve();
const queued = (step: () => Promise<void>) => (steps = steps.then(step, step));

// Each clear starts a new history. A step that completes after a clear belongs to the history
// that was cleared (another project's), so it must not write the new one's stacks.
let historyNumber = 0;

// Entries ended while their undo or redo was running: when it completes they go to neither stack.
const ended = new WeakSet<UndoCommand>();

export const useUndoStore = create<UndoState>()((set, get) => ({
  past: [],
  future: [],
  canUndo: false,
  canRedo: false,
  lastAction: null,

  push(command) {
    const past = [...get().past, command].slice(-UNDO_LIMIT);
    set({ past, future: [], canUndo: true, canRedo: false, lastAction: command.description });
  },

  undo() {
    return queued(async () => {
      const command = get().past.at(-1);
      if (!command) return;
      const history = historyNumber;
      try {
        await command.undo();
      } catch (failure) {
        console.error("Undo failed:", failure);
        if (history !== historyNumber) return;
        // A failed entry leaves the history, so it never sticks and the next undo reaches the one
        // below. What it did before failing stays done.
        const past = get().past.filter((entry) => entry !== command);
        set({ past, canUndo: past.length > 0, lastAction: `Undo failed: ${command.description}` });
        return;
      }
      if (history !== historyNumber) return;
      const past = get().past.filter((entry) => entry !== command);
      const future = (ended.has(command) ? get().future : [command, ...get().future]).slice(0, UNDO_LIMIT);
      set({
        past,
        future,
        canUndo: past.length > 0,
        canRedo: future.length > 0,
        lastAction: `Undone: ${command.description}`,
      });
    });
  },

  redo() {
    return queued(async () => {
      const command = get().future[0];
      if (!command) return;
      const history = historyNumber;
      try {
        await command.redo();
      } catch (failure) {
        console.error("Redo failed:", failure);
        if (history !== historyNumber) return;
        const future = get().future.filter((entry) => entry !== command);
        set({ future, canRedo: future.length > 0, lastAction: `Redo failed: ${command.description}` });
        return;
      }
      if (history !== historyNumber) return;
      const future = get().future.filter((entry) => entry !== command);
      const past = (ended.has(command) ? get().past : [...get().past, command]).slice(-UNDO_LIMIT);
      set({
        past,
        future,
        canUndo: past.length > 0,
        canRedo: future.length > 0,
        lastAction: `Redone: ${command.description}`,
      });
    });
  },

  clear() {
    historyNumber += 1;
    nodeIds.clear();
    relationshipIds.clear();
    set({ past: [], future: [], canUndo: false, canRedo: false, lastAction: null });
  },

  forgetView(view) {
    const keep = (entry: UndoCommand) => {
      if (!entry.refersTo(view)) return true;
      ended.add(entry);
      return false;
    };
    const past = get().past.filter(keep);
    const future = get().future.filter(keep);
    set({ past, future, canUndo: past.length > 0, canRedo: future.length > 0 });
  },
}));
