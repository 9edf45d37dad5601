import { useEffect, useRef, useState } from "react";
import type { Id, Project } from "../../types";
import type { SaveState } from "./delayedSaves";
import { SaveLine } from "./SaveLine";
import type { SavesWithListeners } from "./savesWithListeners";
import { NOTES_BOX } from "./styles";

export type ProjectNotesSaves = SavesWithListeners<Id, "notes", string> & {
  /** Texts this panel sent per project, so their answers are not taken for changes made elsewhere. */
  sent: Map<Id, string[]>;
};

/**
 * The current project's notes box. It saves 1,000 ms after the last edit, or at once when it loses
 * the focus with an edit still waiting (leaving it untouched stores nothing);
 * a change of the stored notes made elsewhere refills it, the answers to its own saves do not, so
 * what was typed while a save was on its way stays.
 */
export function ProjectNotes({ project, saves }: { project: Project; saves: ProjectNotesSaves }) {
  const [text, setText] = useState(() => saves.saves.latest(project.id) ?? project.notes ?? "");
  const [state, setState] = useState<SaveState>("idle");
  const stored = project.notes ?? "";
  const lastStored = useRef(stored);

  useEffect(() => saves.listen(project.id, (_slot, next) => setState(next)), [saves, project.id]);

  useEffect(() => {
    if (stored === lastStored.current) return;
    lastStored.current = stored;
    const own = saves.sent.get(project.id) ?? [];
    const index = own.indexOf(stored);
    if (index >= 0) {
      own.splice(0, index + 1);
      return;
    }
    setText(stored);
    setState("idle");
  }, [saves, project.id, stored]);

  const send = (kind: "schedule" | "saveNow", value: string) => {
    saves.saves[kind](project.id, "notes", value);
  };
  return (
    <>
      <textarea
        aria-label="Project notes"
        placeholder="Notes for this project..."
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          send("schedule", event.target.value);
        }}
        onBlur={() => {
          if (saves.saves.waiting(project.id, "notes")) send("saveNow", text);
        }}
        className={NOTES_BOX}
      />
      <SaveLine state={state} testId="project-notes-save-line" />
    </>
  );
}
