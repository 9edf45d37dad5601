// Tags travel as one text, the labels joined with ","; the inspector edits them as a list.

/** The labels of a stored tags text: split at ",", trimmed, empty pieces dropped. */
export function parseTags(text: string | null | undefined): string[] {
  if (!text) return [];
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** The stored form of a list of labels. */
export function joinTags(tags: readonly string[]): string {
  return tags.join(",");
}

/** The list without later duplicates, compared without regard to letter case; first forms and order kept. */
export function uniqueTags(tags: readonly string[]): string[] {
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const tag of tags) {
    const key = tag.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    kept.push(tag);
  }
  return kept;
}

// Letters of any script, decimal digits of any script, and - _ & ' . (not ½, ² or ①, which are numbers but no digits)
const ALLOWED_TAG = /^[\p{L}\p{Nd}\-_&'.]+$/u;

/**
 * The list after the text of the tag entry box was entered: the text is split at every run of commas
 * and white space, pieces with other characters are dropped, and the new labels follow the current
 * ones unless one of them is already there in another letter case. None when the text is blank.
 */
export function tagsAfterEntry(current: readonly string[], entry: string): string[] | null {
  const text = entry.trim();
  if (text === "") return null;
  const pieces = text
    .split(/[\s,]+/u)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "" && ALLOWED_TAG.test(piece));
  return uniqueTags([...current, ...pieces]);
}

/** The list without every label equal to `tag`. */
export function tagsWithout(current: readonly string[], tag: string): string[] {
  return current.filter((label) => label !== tag);
}
