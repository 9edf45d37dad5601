// The sensitive-term list as the Preferences dialog edits it: what an entry adds, what a chip removes.
import { uniqueTerms } from "../stores/preferenceValues";

/** Letters and digits of any script, hyphen, underscore, ampersand, apostrophe, full stop, white space. */
const ALLOWED_TERM = /^[\p{L}\p{N}\-_&'.\s]+$/u;

export function isAllowedTerm(term: string): boolean {
  return ALLOWED_TERM.test(term);
}

/** The terms of an entry: split at commas, trimmed, empty and disallowed pieces dropped. */
export function termsFromEntry(text: string): string[] {
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "" && isAllowedTerm(piece));
}

/** The list after an entry, or null when the entry is empty (nothing happens then). */
export function withEnteredTerms(current: readonly string[], entry: string): string[] | null {
  const trimmed = entry.trim();
  if (trimmed === "") return null;
  return uniqueTerms([...current, ...termsFromEntry(trimmed)]);
}

/** The list without every term equal to `term`. */
export function withoutTerm(current: readonly string[], term: string): string[] {
  return uniqueTerms(current.filter((each) => each !== term));
}

/** Two lists name the same terms in the same order when their stored texts are equal. */
export function sameTermText(a: readonly string[], b: readonly string[]): boolean {
  return a.join(",") === b.join(",");
}
