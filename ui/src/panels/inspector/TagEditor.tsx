import { X } from "lucide-react";
import { useState } from "react";
import type { SaveState } from "./delayedSaves";
import { SaveLine } from "./SaveLine";

interface TagEditorProps {
  tags: readonly string[];
  state: SaveState;
  onEnter(entry: string): boolean;
  onRemove(tag: string): void;
}

/** The card's tag chips and the box that adds tags: Enter adds, Space cannot be typed. */
export function TagEditor({ tags, state, onEnter, onRemove }: TagEditorProps) {
  const [entry, setEntry] = useState("");
  return (
    <div>
      <div className="flex flex-wrap items-center gap-2">
        {tags.map((tag, index) => (
          <span
            key={`${index}:${tag}`}
            data-testid="tag-chip"
            className="inline-flex items-center gap-1 rounded-full border border-[var(--accent-primary)]/40 bg-[var(--accent-primary)]/10 px-3 py-0.5 text-xs text-[var(--accent-primary)]"
          >
            {tag}
            <button type="button" aria-label={`Remove tag ${tag}`} onClick={() => onRemove(tag)}>
              <X size={12} />
            </button>
          </span>
        ))}
        <input
          aria-label="Add tag"
          placeholder="Add tag..."
          autoComplete="off"
          value={entry}
          onChange={(event) => setEntry(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === " ") {
              event.preventDefault();
            } else if (event.key === "Enter") {
              event.preventDefault();
              if (onEnter(entry)) setEntry("");
            }
          }}
          className="min-w-[120px] flex-1 rounded-md border border-[var(--border-color)] bg-[var(--bg-primary)] px-2 py-1 text-xs outline-none focus:border-[var(--accent-primary)]"
        />
      </div>
      <SaveLine state={state} testId="tags-save-line" />
    </div>
  );
}
