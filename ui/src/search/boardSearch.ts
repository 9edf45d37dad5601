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
  matches: MatchList;
}

const byFileName = (a: Node, b: Node) => a.fileName.localeCompare(b.fileName);

/**
 * Matched cards in navigation order: by file name, locale-aware, equal names in the board's order.
 * Only the first is known at once; the whole order is worked out when it is first needed, since a
 * search runs on every keystroke and most are never stepped through.
 */
export class MatchList {
  static readonly EMPTY = new MatchList([]);
  private sorted: readonly Id[] | null = null;
  private firstId: Id | undefined;
  constructor(private readonly cards: readonly Node[]) {}

  get length(): number {
    return this.cards.length;
  }

  /** The id at `index` (0 ≤ index < length). */
  at(index: number): Id {
    if (index === 0 && !this.sorted) return this.first();
    return this.ids()[index];
  }

  ids(): readonly Id[] {
    this.sorted ??= [...this.cards].sort(byFileName).map((node) => node.id);
    return this.sorted;
  }

  private first(): Id {
    if (this.firstId === undefined) {
      let best = this.cards[0];
      for (const card of this.cards) if (byFileName(card, best) < 0) best = card;
      this.firstId = best.id;
    }
    return this.firstId;
  }
}

const PROJECT_PREFIX = "project:";

/** The sidebar's filter term when the text is a "project:" query, else null. */
export function projectSearchTerm(text: string): string | null {
  if (!text.toLowerCase().startsWith(PROJECT_PREFIX)) return null;
  return text.slice(PROJECT_PREFIX.length).trim().toLowerCase();
}

/** Evaluates the text (not a "project:" query) and the filters over the board's cards and arrows. */
export function searchBoard(
  text: string,
  filters: SearchFilters,
  nodes: readonly Node[],
  relationships: readonly Relationship[],
): BoardSearchResult {
  const query = text.trim() !== "" ? parseQuery(text) : null;
  const { excludedFileTypes, filterConnected, filterOrphaned } = filters;
  // Which cards are an end of some arrow matters only while one of the two kinds is left out.
  let connected: Set<Id> | null = null;
  if (!filterConnected || !filterOrphaned) {
    connected = new Set<Id>();
    for (const r of relationships) {
      connected.add(r.sourceId);
      connected.add(r.targetId);
    }
  }
  const found: Node[] = [];
  for (const node of nodes) {
    if (node.fileType && excludedFileTypes.size > 0 && excludedFileTypes.has(node.fileType)) continue;
    if (connected && (connected.has(node.id) ? !filterConnected : !filterOrphaned)) continue;
    if (!query || matchNode(query, node)) found.push(node);
  }
  const relationshipIds = new Set<Id>();
  if (query && hasRelationshipTerm(query)) {
    for (const r of relationships) if (matchRelationship(query, r)) relationshipIds.add(r.id);
  }
  const matches = query && found.length > 0 ? new MatchList(found) : MatchList.EMPTY;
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
