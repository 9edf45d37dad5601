// The sensitive-term list of the Preferences dialog: chips edited here, stored 1,000 ms after the last
// change. Opening or closing the dialog finishes a pending save and shows the stored list again; a
// change of the stored list from elsewhere (a reset) replaces the chips and drops a pending save.
import { useCallback, useEffect, useRef, useState } from "react";
import { registerPendingSaves } from "../shared/pendingSaves";
import { uniqueTerms } from "../stores/preferenceValues";
import { usePreferencesStore } from "../stores/preferencesStore";
import { withEnteredTerms, withoutTerm } from "./termEntry";
import { type SaveStatus, type TermSaver, createTermSaver } from "./termSaver";

export interface PrivilegeTermsEditor {
  terms: string[];
  status: SaveStatus;
  /** Adds the terms of an entry; false when the entry was empty and nothing happened. */
  enter(text: string): boolean;
  remove(term: string): void;
}

const storedTerms = () => usePreferencesStore.getState().privilegeTerms;

export function usePrivilegeTermsEditor(open: boolean): PrivilegeTermsEditor {
  const storedText = usePreferencesStore((s) => s.privilegeTerms.join(","));
  const [terms, setTerms] = useState<string[]>(storedTerms);
  const [status, setStatus] = useState<SaveStatus>("idle");
  const editedText = useRef(terms.join(","));
  const saver = useRef<TermSaver | null>(null);
  saver.current ??= createTermSaver({
    save: (list) => usePreferencesStore.getState().setPrivilegeTerms(list),
    onStatus: setStatus,
  });

  // Before the program ends a waiting list is stored at once.
  useEffect(() => registerPendingSaves(() => saver.current?.finish() ?? Promise.resolve()), []);

  const show = useCallback((list: string[]) => {
    editedText.current = list.join(",");
    setTerms(list);
  }, []);

  useEffect(() => {
    // A change made just before the dialog closes is stored now rather than lost.
    saver.current?.flush();
    show(storedTerms());
    setStatus("idle");
  }, [open, show]);

  useEffect(() => {
    // The store holding what is shown is this editor's own save.
    if (storedText === editedText.current) return;
    saver.current?.cancel();
    show(storedTerms());
    setStatus("idle");
  }, [storedText, show]);

  const save = useCallback(
    (list: string[]) => {
      const unique = uniqueTerms(list);
      show(unique);
      saver.current?.schedule(unique);
    },
    [show],
  );

  return {
    terms,
    status,
    enter(text) {
      const next = withEnteredTerms(terms, text);
      if (next === null) return false;
      save(next);
      return true;
    },
    remove: (term) => save(withoutTerm(terms, term)),
  };
}
