export const RECENT_LABELS_KEY = "quillory_recent_labels";
export const RECENT_LABELS_LIMIT = 10;

interface ReadableStorage {
  getItem(key: string): string | null;
}
interface WritableStorage {
  setItem(key: string, value: string): void;
}

/** The stored list; anything missing, unreadable or not an array counts as empty. */
export function readRecentLabels(storage: ReadableStorage | undefined): string[] {
  try {
    const raw = storage?.getItem(RECENT_LABELS_KEY);
    if (raw == null) return [];
    const parsed: unknown = JSON.parse(raw);
    if (!Array.isArray(parsed)) return [];
    return parsed.filter((entry): entry is string => typeof entry === "string");
  } catch {
    return [];
  }
}

/** The label (trimmed) goes first, an earlier copy of it leaves, the list keeps `limit`. */
export function withRecentLabel(
  labels: readonly string[],
  label: string,
  limit: number = RECENT_LABELS_LIMIT,
): string[] {
  const trimmed = label.trim();
  if (trimmed === "") return [...labels];
  return [trimmed, ...labels.filter((entry) => entry !== trimmed)].slice(0, limit);
}

/** A failure to write (storage full or refused) is ignored. */
export function writeRecentLabels(storage: WritableStorage | undefined, labels: readonly string[]) {
  try {
    storage?.setItem(RECENT_LABELS_KEY, JSON.stringify(labels));
  } catch {
    // the list in memory still changes
  }
}
