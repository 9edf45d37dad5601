// The root's board search: the search box's text, the filter menu, the highlighted cards and arrows,
// the match list with its navigation, the "project:" filter of the sidebar and the
// "Search Help" dialog. The search is evaluated on every edit of the text and every filter change.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  DEFAULT_FILTERS,
  availableFileTypes,
  filtersActive,
  highlightedCards,
  MatchList,
  projectSearchTerm,
  searchBoard,
  type SearchFilters,
} from "../search/boardSearch";
import { matchProjects } from "../stores/currentProjectChoice";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import type { Id } from "../types";

export const NO_MATCHES_MESSAGE = "No matches found";

export interface BoardSearchOptions {
  /** moves the board's view onto a card */
  panToNode(id: Id): void;
  /** a board search ran: the inspector's highlight of the selection is switched off */
  onBoardSearch?(): void;
}

export interface BoardSearch {
  // The top bar's search box, counter and filter menu.
  searchValue: string;
  onSearchChange(text: string): void;
  onSearchSubmit(): void;
  searchStatusMessage: string | undefined;
  /** the focused match, counted from 1, and the number of matches; only while there are matches */
  currentMatchIndex: number | undefined;
  totalMatches: number | undefined;
  onNextMatch(): void;
  onPrevMatch(): void;
  availableFileTypes: string[];
  excludedFileTypes: ReadonlySet<string>;
  onToggleFileType(fileType: string): void;
  filterConnected: boolean;
  onToggleConnected(): void;
  filterOrphaned: boolean;
  onToggleOrphaned(): void;
  onClearFilters(): void;
  clearSearch(): void;

  // The board.
  /** while a board search is shown: the cards left undimmed, else null */
  highlightNodeIds: ReadonlySet<Id> | null;
  highlightRelationshipIds: ReadonlySet<Id>;
  searchFocusNodeId: Id | null;
  /** which kind of search produced the state */
  searchMode: "canvas" | "project" | null;

  // The "Search Help" dialog.
  searchHelpOpen: boolean;
  onSearchHelpOpenChange(open: boolean): void;
  showSearchHelp(): void;
}

interface SearchState {
  text: string;
  mode: "canvas" | "project" | null;
  nodeIds: ReadonlySet<Id>;
  relationshipIds: ReadonlySet<Id>;
  /** the highlighted cards with both ends of every highlighted arrow */
  cards: ReadonlySet<Id>;
  noMatch: boolean;
  matches: MatchList;
  index: number;
  filters: SearchFilters;
}

const NONE: ReadonlySet<Id> = new Set();
const CLEARED: SearchState = {
  text: "",
  mode: null,
  nodeIds: NONE,
  relationshipIds: NONE,
  cards: NONE,
  noMatch: false,
  matches: MatchList.EMPTY,
  index: 0,
  filters: DEFAULT_FILTERS,
};

export function useBoardSearch(options: BoardSearchOptions): BoardSearch {
  const [state, setState] = useState<SearchState>(CLEARED);
  const [searchHelpOpen, setSearchHelpOpen] = useState(false);
  const stateRef = useRef(state);
  const latestOptions = useRef(options);
  latestOptions.current = options;

  const commit = useCallback((next: SearchState) => {
    stateRef.current = next;
    setState(next);
  }, []);

  const clearSearch = useCallback(() => {
    useProjectStore.getState().filterProjects(null);
    commit(CLEARED);
  }, [commit]);

  const runSearch = useCallback(
    (text: string, filters: SearchFilters) => {
      if (text.trim() === "" && !filtersActive(filters)) {
        clearSearch();
        return;
      }
      const term = projectSearchTerm(text);
      if (term !== null) {
        const projects = useProjectStore.getState();
        projects.filterProjects(term);
        const noMatch = matchProjects(projects.projects, term).length === 0;
        commit({ ...CLEARED, text, mode: "project", noMatch, filters });
        return;
      }
      const relationships = useRelationshipStore.getState().relationships;
      const result = searchBoard(text, filters, useNodeStore.getState().nodes, relationships);
      useProjectStore.getState().filterProjects(null);
      latestOptions.current.onBoardSearch?.();
      commit({
        text,
        mode: "canvas",
        nodeIds: result.nodeIds,
        relationshipIds: result.relationshipIds,
        cards: highlightedCards(result, relationships),
        noMatch: result.noMatch,
        matches: result.matches,
        index: 0,
        filters,
      });
    },
    [clearSearch, commit],
  );

  const onSearchChange = useCallback(
    (text: string) => {
      if (text.trim() !== "") runSearch(text, stateRef.current.filters);
      else clearSearch();
    },
    [clearSearch, runSearch],
  );

  const changeFilters = useCallback(
    (filters: SearchFilters) => {
      const { text } = stateRef.current;
      if (filtersActive(filters) || text !== "") runSearch(text, filters);
      else clearSearch();
    },
    [clearSearch, runSearch],
  );
  const onToggleFileType = useCallback(
    (fileType: string) => {
      const filters = stateRef.current.filters;
      const excluded = new Set(filters.excludedFileTypes);
      if (excluded.has(fileType)) excluded.delete(fileType);
      else excluded.add(fileType);
      changeFilters({ ...filters, excludedFileTypes: excluded });
    },
    [changeFilters],
  );
  const onToggleConnected = useCallback(() => {
    const filters = stateRef.current.filters;
    changeFilters({ ...filters, filterConnected: !filters.filterConnected });
  }, [changeFilters]);
  const onToggleOrphaned = useCallback(() => {
    const filters = stateRef.current.filters;
    changeFilters({ ...filters, filterOrphaned: !filters.filterOrphaned });
  }, [changeFilters]);
  const onClearFilters = useCallback(() => changeFilters(DEFAULT_FILTERS), [changeFilters]);

  const stepMatch = useCallback(
    (delta: number) => {
      const current = stateRef.current;
      const count = current.matches.length;
      if (count === 0) return;
      const index = (current.index + delta + count) % count;
      commit({ ...current, index });
      latestOptions.current.panToNode(current.matches.at(index));
    },
    [commit],
  );
  const onNextMatch = useCallback(() => stepMatch(1), [stepMatch]);
  const onPrevMatch = useCallback(() => stepMatch(-1), [stepMatch]);
  const onSearchSubmit = useCallback(() => {
    const { nodeIds, relationshipIds } = stateRef.current;
    if (nodeIds.size > 0 || relationshipIds.size > 0) stepMatch(1);
  }, [stepMatch]);

  // Once at start: the filters are at their defaults and the box is empty, so this clears.
  useEffect(() => clearSearch(), [clearSearch]);

  // A board search's ids belong to the board that was searched: another project's board starts
  // without it. A "project:" filter stays, since picking a listed project is what it is for.
  const projectId = useProjectStore((s) => s.currentProjectId);
  const searchedProject = useRef(projectId);
  useEffect(() => {
    if (searchedProject.current === projectId) return;
    searchedProject.current = projectId;
    if (stateRef.current.mode === "canvas") clearSearch();
  }, [projectId, clearSearch]);

  const nodes = useNodeStore((s) => s.nodes);
  const fileTypes = useMemo(() => availableFileTypes(nodes), [nodes]);
  const showSearchHelp = useCallback(() => setSearchHelpOpen(true), []);

  const hasMatches = state.matches.length > 0;
  return {
    searchValue: state.text,
    onSearchChange,
    onSearchSubmit,
    searchStatusMessage: state.noMatch ? NO_MATCHES_MESSAGE : undefined,
    currentMatchIndex: hasMatches ? state.index + 1 : undefined,
    totalMatches: hasMatches ? state.matches.length : undefined,
    onNextMatch,
    onPrevMatch,
    availableFileTypes: fileTypes,
    excludedFileTypes: state.filters.excludedFileTypes,
    onToggleFileType,
    filterConnected: state.filters.filterConnected,
    onToggleConnected,
    filterOrphaned: state.filters.filterOrphaned,
    onToggleOrphaned,
    onClearFilters,
    clearSearch,
    highlightNodeIds: state.mode === "canvas" ? state.cards : null,
    highlightRelationshipIds: state.relationshipIds,
    searchFocusNodeId: hasMatches ? state.matches.at(state.index) : null,
    searchMode: state.mode,
    searchHelpOpen,
    onSearchHelpOpenChange: setSearchHelpOpen,
    showSearchHelp,
  };
}
