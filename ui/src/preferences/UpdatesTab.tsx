import { Button, Checkbox, Spinner } from "../kit";
import { usePreferencesStore } from "../stores/preferencesStore";
import { updateStatusLine } from "../updater/downloadProgress";
import { keepPreference } from "./keepPreference";
import type { ManualUpdate } from "../updater/useManualUpdate";

const BOX = "rounded-lg border border-[var(--border-color)] px-4 py-3";

export function UpdatesTab({ update }: { update: ManualUpdate }) {
  const autoUpdate = usePreferencesStore((s) => s.autoUpdate);
  const busy = update.status === "checking" || update.status === "downloading";
  const line = updateStatusLine(update.status, update.counters.percent, update.error);
  return (
    <div className="flex flex-col gap-4">
      <label className={`flex cursor-pointer items-center justify-between gap-4 ${BOX}`}>
        <span className="flex flex-col">
          <span className="text-sm font-semibold">Auto-check on launch</span>
          <span className="text-xs text-[var(--text-secondary)]">Check for updates once when the app starts.</span>
        </span>
        <Checkbox
          checked={autoUpdate}
          onCheckedChange={(checked) => keepPreference(usePreferencesStore.getState().setAutoUpdate(checked))}
        />
      </label>
      <div className={`flex items-center justify-between gap-4 ${BOX}`}>
        <span className="flex flex-col">
          <span className="text-sm font-semibold">Manual update</span>
          <span className="text-xs text-[var(--text-secondary)]">Check now for a new version and install if available.</span>
        </span>
        <Button
          variant="outline"
          disabled={busy}
          onClick={() => void update.checkNow()}
          className="min-w-[160px] border-[var(--accent-primary)] bg-[var(--accent-primary)]/10 dark:border-[var(--accent-primary)] dark:bg-[var(--accent-primary)]/10"
        >
          {busy ? <Spinner size="sm" /> : null}
          {update.status === "checking" ? "Checking…" : update.status === "downloading" ? "Downloading…" : "Check for updates"}
        </Button>
      </div>
      <p data-update-status className={`min-h-5 text-sm ${update.status === "error" ? "text-red-600 dark:text-red-400" : ""}`}>
        {line}
      </p>
    </div>
  );
}
