// One evaluation of the search box over a board: which cards and arrows are highlighted and which
// cards the match navigation steps through. Pure; the root keeps the result.
import type { Id, Node, Relationship } from "../types";
import { hasRelationshipTerm, matchNode, matchRelationship, parseQuery } from "./query";

/** The top bar's filter menu. */
export interface SearchFilters {
  /** `fileType` values hidden from the result */
  excludedFileTypes: ReadonlySet<string>;
  /** cards that are an end of some arrow may match */
  filterConnected: boolean;
  /** cards that are an end of no arrow may match */
  filterOrphaned: boolean;
}

export const DEFAULT_FILTERS: SearchFilters = {
  excludedFileTypes: new Set(),
  filterConnected: true,
  filterOrphaned: true,
};

export function filtersActive(filters: SearchFilters): boolean {
  return filters.excludedFileTypes.size > 0 || !filters.filterConnected || !filters.filterOrphaned;
}

export interface BoardSearchResult {
  nodeIds: Set<Id>;
  relationshipIds: Set<Id>;
  /** a query was given and neither a card nor an arrow matched it */
  noMatch: boolean;
  /** matched cards in navigation order (by file name); empty without a query */
  matches: Id[];
}

const PROJECT_PREFIX = "project:";

/** The sidebar's filter term when the text is a "project:" query, else null. */
export function projectSearchTerm(text: string): string | null {
  if (!text.toLowerCase().startsWith(PROJECT_PREFIX)) return null;
  return text.slice(PROJECT_PREFIX.length).trim().toLowerCase();
}

const collator = new Intl.Collator();

/** Evaluates the text (not a "project:" query) and the filters over the board's cards and arrows. */
export function searchBoard(
  text: string,
  filters: SearchFilters,
  nodes: readonly Node[],
  relationships: readonly Relationship[],
): BoardSearchResult {
  const query = text.trim() !== "" ? parseQuery(text) : null;
  const connected = new Set<Id>();
  for (const r of relationships) {
    connected.add(r.sourceId);
    connected.add(r.targetId);
  }
  const { excludedFileTypes, filterConnected, filterOrphaned } = filters;
  const found: Node[] = [];
  for (const node of nodes) {
    if (node.fileType && excludedFileTypes.has(node.fileType)) continue;
    if (connected.has(node.id) ? !filterConnected : !filterOrphaned) continue;
    if (!query || matchNode(query, node)) found.push(node);
  }
  const relationshipIds = new Set<Id>();
  if (query && hasRelationshipTerm(query)) {
    for (const r of relationships) if (matchRelationship(query, r)) relationshipIds.add(r.id);
  }
  const matches =
    query && found.length > 0
      ? found
          .map((node) => ({ id: node.id, name: node.fileName }))
          .sort((a, b) => collator.compare(a.name, b.name))
          .map((entry) => entry.id)
      : [];
  return {
    nodeIds: new Set(found.map((node) => node.id)),
    relationshipIds,
    noMatch: query != null && found.length === 0 && relationshipIds.size === 0,
    matches,
  };
}

/** The cards a board search leaves undimmed: its cards and both ends of each of its arrows. */
export function highlightedCards(
  result: Pick<BoardSearchResult, "nodeIds" | "relationshipIds">,
  relationships: readonly Relationship[],
): Set<Id> {
  if (result.relationshipIds.size === 0) return result.nodeIds;
  const cards = new Set(result.nodeIds);
  for (const r of relationships) {
    if (!result.relationshipIds.has(r.id)) continue;
    cards.add(r.sourceId);
    cards.add(r.targetId);
  }
  return cards;
}

/** The distinct non-empty file types of the cards, sorted by character code. */
export function availableFileTypes(nodes: readonly Node[]): string[] {
  const types = new Set<string>();
  for (const node of nodes) if (node.fileType) types.add(node.fileType);
  return [...types].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}
