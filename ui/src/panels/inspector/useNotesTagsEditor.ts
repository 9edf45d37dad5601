import { useEffect, useState } from "react";
import type { Id, Node } from "../../types";
import type { SaveState } from "./delayedSaves";
import type { NotesTags, SavesWithListeners } from "./savesWithListeners";
import { parseTags, tagsAfterEntry, tagsWithout } from "./tags";

export type NotesTagsSaves = SavesWithListeners<Id, "notes" | "tags", NotesTags<Node>>;

/**
 * The notes box and tag list of the card shown. A card whose save is still waiting or on its way
 * shows the values being saved, not the older stored ones, so a later edit never sends them back.
 */
export function useNotesTagsEditor(node: Node, saves: NotesTagsSaves) {
  const [initial] = useState(() => saves.saves.latest(node.id));
  const [notes, setNotes] = useState(initial?.notes ?? node.notes ?? "");
  const [tags, setTags] = useState<string[]>(initial?.tags ?? parseTags(node.tags));
  const [notesState, setNotesState] = useState<SaveState>("idle");
  const [tagsState, setTagsState] = useState<SaveState>("idle");

  useEffect(
    () =>
      saves.listen(node.id, (slot, state) => (slot === "notes" ? setNotesState : setTagsState)(state)),
    [saves, node.id],
  );

  return {
    notes,
    tags,
    notesState,
    tagsState,
    editNotes(text: string) {
      setNotes(text);
      saves.saves.schedule(node.id, "notes", { node, notes: text, tags });
    },
    /** Leaving the notes box saves at once, changed or not. */
    leaveNotes() {
      saves.saves.saveNow(node.id, "notes", { node, notes, tags });
    },
    /** The text of the tag entry box was entered; answers whether it was taken (the box then empties). */
    enterTags(entry: string): boolean {
      const next = tagsAfterEntry(tags, entry);
      if (!next) return false;
      setTags(next);
      saves.saves.schedule(node.id, "tags", { node, notes, tags: next });
      return true;
    },
    removeTag(tag: string) {
      const next = tagsWithout(tags, tag);
      setTags(next);
      saves.saves.schedule(node.id, "tags", { node, notes, tags: next });
    },
  };
}
