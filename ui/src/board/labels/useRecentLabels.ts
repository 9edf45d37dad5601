import { useCallback, useState } from "react";
import {
  RECENT_LABELS_LIMIT,
  readRecentLabels,
  withRecentLabel,
  writeRecentLabels,
} from "./recentLabels";

function pageStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

/** The recent arrow labels, newest first, kept in the page's local storage. */
export function useRecentLabels(limit: number = RECENT_LABELS_LIMIT) {
  const [labels, setLabels] = useState<string[]>(() => readRecentLabels(pageStorage()));
  const addLabel = useCallback(
    (label: string) => {
      if (label.trim() === "") return;
      setLabels((previous) => {
        const next = withRecentLabel(previous, label, limit);
        writeRecentLabels(pageStorage(), next);
        return next;
      });
    },
    [limit],
  );
  return { labels, addLabel };
}
