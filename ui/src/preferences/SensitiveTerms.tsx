import { X } from "lucide-react";
import { useState } from "react";
import { Textarea } from "../kit";
import type { PrivilegeTermsEditor } from "./usePrivilegeTermsEditor";

const STATUS_TEXT = { idle: "", saving: "Saving...", saved: "Saved" } as const;

export function SensitiveTerms({ editor }: { editor: PrivilegeTermsEditor }) {
  const [entry, setEntry] = useState("");
  return (
    <div className="flex flex-col gap-2">
      <h3 className="text-sm font-semibold">Sensitive terms</h3>
      <p className="text-xs text-[var(--text-secondary)]">
        Terms matched against the selected fields above. Press Enter to add, click the chip × to remove.
      </p>
      <div className="flex flex-wrap items-start gap-2">
        {editor.terms.map((term) => (
          <span
            key={term}
            data-term-chip
            className="inline-flex items-center gap-1 rounded-full bg-amber-100 px-2.5 py-1 text-xs font-medium text-amber-900 dark:bg-amber-400/20 dark:text-amber-200"
          >
            {term}
            <button
              type="button"
              aria-label={`Remove ${term}`}
              onClick={() => editor.remove(term)}
              className="rounded-full p-0.5 hover:bg-amber-200 dark:hover:bg-amber-400/30"
            >
              <X size={12} />
            </button>
          </span>
        ))}
        <Textarea
          rows={2}
          autoComplete="off"
          placeholder="Add term and press Enter..."
          value={entry}
          onChange={(event) => setEntry(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            if (editor.enter(entry)) setEntry("");
          }}
          className="min-w-[200px] flex-1"
        />
      </div>
      <p aria-live="polite" className="h-4 text-xs text-[var(--text-secondary)]" data-terms-status>
        {STATUS_TEXT[editor.status]}
      </p>
    </div>
  );
}
