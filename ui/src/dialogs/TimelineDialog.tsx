import { useState } from "react";
import { GeneratedViewPanel, type ViewDirection } from "./GeneratedViewPanel";

export type TimelineSort = "modified" | "created";

export interface TimelineChoices {
  sortBy: TimelineSort;
  direction: ViewDirection;
}

export interface TimelineDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onGenerate(choices: TimelineChoices): void;
}

const DIRECTIONS: readonly ViewDirection[] = ["right", "left", "down", "up"];

/** Options of a folder's timeline view. Closed, it does not exist, so each opening starts afresh. */
export function TimelineDialog({ open, onOpenChange, onGenerate }: TimelineDialogProps) {
  if (!open) return null;
  return <TimelinePanel onOpenChange={onOpenChange} onGenerate={onGenerate} />;
}

function TimelinePanel({ onOpenChange, onGenerate }: Omit<TimelineDialogProps, "open">) {
  const [sortBy, setSortBy] = useState<TimelineSort>("modified");
  const [direction, setDirection] = useState<ViewDirection>("right");
  const close = () => onOpenChange(false);
  return (
    <GeneratedViewPanel
      title="Generate Timeline View"
      subtitle="Choose how to sort files before generating."
      confirmText="Generate Timeline"
      directions={DIRECTIONS}
      direction={direction}
      onDirectionChange={setDirection}
      onCancel={close}
      onDismiss={close}
      onConfirm={() => onGenerate({ sortBy, direction })}
    >
      <label className="flex flex-col gap-2">
        <span className="text-sm font-medium">Sort Files By</span>
        <span className="relative">
          <select
            id="sort-by"
            value={sortBy}
            onChange={(event) => setSortBy(event.target.value as TimelineSort)}
            className="h-10 w-full appearance-none rounded-lg border border-[var(--border-color)] bg-[var(--bg-primary)] px-3 pr-8 text-sm focus:border-(--accent-primary) focus:outline-1 focus:outline-(--accent-primary) dark:border-white/10 dark:bg-white/5"
          >
            <option value="modified">Last Modified Date</option>
            <option value="created">Creation Date</option>
          </select>
          <span aria-hidden className="pointer-events-none absolute top-1/2 right-3 -translate-y-1/2 text-xs text-[var(--text-secondary)]">
            ▼
          </span>
        </span>
      </label>
    </GeneratedViewPanel>
  );
}
