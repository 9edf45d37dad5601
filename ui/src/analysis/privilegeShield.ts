// The privilege shield: which cards carry a sensitive term in their file path or their tags.
import type { Id, Node } from "../types";

export interface PrivilegeSettings {
  terms: readonly string[];
  matchPaths: boolean;
  matchTags: boolean;
}

const PATTERN_SYNTAX = /[.*+?^${}()|[\]\\]/g;

/** One case-insensitive pattern that finds any of the terms literally, or null without a term. */
export function privilegePattern(terms: readonly string[]): RegExp | null {
  const literal = terms.filter((term) => term !== "").map((term) => term.replace(PATTERN_SYNTAX, "\\$&"));
  return literal.length > 0 ? new RegExp(literal.join("|"), "i") : null;
}

/** The cards flagged by the settings, each mapped to true. */
export function privilegeMatches(
  nodes: readonly Pick<Node, "id" | "filePath" | "tags">[],
  settings: PrivilegeSettings,
): Map<Id, boolean> {
  const flagged = new Map<Id, boolean>();
  if (!settings.matchPaths && !settings.matchTags) return flagged;
  const pattern = privilegePattern(settings.terms);
  if (!pattern) return flagged;
  for (const node of nodes) {
    const inPath = settings.matchPaths && pattern.test(node.filePath);
    const inTags = !inPath && settings.matchTags && !!node.tags && pattern.test(node.tags);
    if (inPath || inTags) flagged.set(node.id, true);
  }
  return flagged;
}
