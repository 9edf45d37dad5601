// The bar above the board: the product name, the four in-window menus, the search box with its
// help, clear and filter controls and its match counter, and the theme switch.
import { ChevronDown, ChevronUp, CircleHelp, Funnel, Search } from "lucide-react";
import { type KeyboardEvent, type RefObject, useRef } from "react";
import { runAction } from "../actions/registry";
import { SEARCH_INPUT_ID } from "../actions/search";
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  Input,
  joinClasses,
} from "../kit";
import { useUndoStore } from "../stores/undoStore";
import { ActionMenuItem } from "./ActionMenuItem";
import { ThemeToggle } from "./ThemeToggle";
import { TOP_BAR_MENUS, type TopBarMenu } from "./topBarMenus";

/** The search state that the top bar shows and the handlers it calls; the board search supplies them. */
export interface TopBarProps {
  searchValue?: string;
  onSearchChange?(text: string): void;
  onSearchSubmit?(): void;
  searchStatusMessage?: string | null;
  currentMatchIndex?: number | null;
  totalMatches?: number | null;
  onNextMatch?(): void;
  onPrevMatch?(): void;
  availableFileTypes?: readonly string[];
  excludedFileTypes?: ReadonlySet<string>;
  onToggleFileType?(type: string): void;
  filterConnected?: boolean;
  onToggleConnected?(): void;
  filterOrphaned?: boolean;
  onToggleOrphaned?(): void;
  onClearFilters?(): void;
}

// The menu triggers draw no outline under the pointer, but show where the keyboard focus is.
const FOCUS_RING =
  "outline-none focus-visible:outline-2 focus-visible:outline-solid focus-visible:outline-offset-2 focus-visible:outline-[var(--accent-primary)] dark:focus-visible:outline-cyan/60";
const MENU_PANEL = "shadow-lg dark:border-white/10 dark:bg-[#0c1224]";
const NO_TYPES: readonly string[] = [];
const NO_EXCLUSIONS: ReadonlySet<string> = new Set();

/** Keeps the focus where a chosen action put it (the search box, a dialog) when the menu closes. */
function keepMovedFocus(menu: RefObject<HTMLElement | null>) {
  return (event: Event) => {
    const focused = document.activeElement;
    if (focused && focused !== document.body && !menu.current?.contains(focused)) event.preventDefault();
  };
}

function ActionMenu({ menu }: { menu: TopBarMenu }) {
  const content = useRef<HTMLDivElement>(null);
  // Undo and Redo follow the history while the menu is open.
  useUndoStore((state) => state.canUndo);
  useUndoStore((state) => state.canRedo);
  return (
    <DropdownMenu modal={false}>
      <DropdownMenuTrigger className={`cursor-default rounded-sm text-xs tracking-[0.08em] text-[var(--text-secondary)] uppercase ${FOCUS_RING} hover:text-[var(--text-primary)] data-[state=open]:text-[var(--text-primary)] dark:text-[#e2e8f0] dark:hover:text-white dark:data-[state=open]:text-white`}>
        {menu.title}
      </DropdownMenuTrigger>
      <DropdownMenuContent
        ref={content}
        align="start"
        style={{ minWidth: menu.width }}
        className={MENU_PANEL}
        onCloseAutoFocus={keepMovedFocus(content)}
      >
        {menu.entries.map((entry, i) => {
          if ("separator" in entry) return <DropdownMenuSeparator key={i} />;
          if ("heading" in entry) return <DropdownMenuLabel key={i}>{entry.heading}</DropdownMenuLabel>;
          return <ActionMenuItem key={entry.action} action={entry.action} label={entry.label} check={entry.check} />;
        })}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function FilterMenu(props: TopBarProps) {
  const types = props.availableFileTypes ?? NO_TYPES;
  const excluded = props.excludedFileTypes ?? NO_EXCLUSIONS;
  const connected = props.filterConnected ?? true;
  const orphaned = props.filterOrphaned ?? true;
  const filtering = excluded.size > 0 || !connected || !orphaned;
  return (
    <DropdownMenu modal={false}>
      <DropdownMenuTrigger
        title="Filter options"
        aria-label="Filter options"
        data-filtering={filtering ? "true" : undefined}
        className={joinClasses(
          "rounded p-0.5",
          FOCUS_RING,
          filtering ? "text-[#d97706] dark:text-[#facc15]" : "text-[var(--text-secondary)]",
        )}
      >
        <Funnel size={14} />
      </DropdownMenuTrigger>
      {/* One entry per file type of the board: a long list scrolls within the window. */}
      <DropdownMenuContent
        align="end"
        className={joinClasses(
          "max-h-[var(--radix-dropdown-menu-content-available-height)] w-56 overflow-y-auto",
          MENU_PANEL,
        )}
      >
        <DropdownMenuLabel>File Types</DropdownMenuLabel>
        <DropdownMenuCheckboxItem checked={excluded.size === 0} disabled>
          All Files
        </DropdownMenuCheckboxItem>
        {types.map((type) => (
          <DropdownMenuCheckboxItem key={type} checked={!excluded.has(type)} onSelect={() => props.onToggleFileType?.(type)}>
            {type}
          </DropdownMenuCheckboxItem>
        ))}
        <DropdownMenuSeparator />
        <DropdownMenuLabel>Relationships</DropdownMenuLabel>
        <DropdownMenuCheckboxItem checked={connected} onSelect={() => props.onToggleConnected?.()}>
          With Relationships
        </DropdownMenuCheckboxItem>
        <DropdownMenuCheckboxItem checked={orphaned} onSelect={() => props.onToggleOrphaned?.()}>
          Orphaned Files
        </DropdownMenuCheckboxItem>
        <DropdownMenuSeparator />
        <DropdownMenuItem onSelect={() => props.onClearFilters?.()}>Clear Filters</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function SearchStatus({ searchStatusMessage, currentMatchIndex, totalMatches, onNextMatch, onPrevMatch }: TopBarProps) {
  const chevron =
    "rounded p-0.5 text-[var(--text-secondary)] hover:bg-[var(--bg-tertiary)] hover:text-[var(--text-primary)]";
  if (searchStatusMessage) return <span data-testid="search-status">{searchStatusMessage}</span>;
  if (totalMatches == null || totalMatches <= 0) return null;
  return (
    <span data-testid="search-status" className="flex items-center gap-1">
      <span className="mr-1">
        {currentMatchIndex} of {totalMatches}
      </span>
      <button type="button" title="Previous match" aria-label="Previous match" className={chevron} onClick={onPrevMatch}>
        <ChevronUp size={14} />
      </button>
      <button type="button" title="Next match" aria-label="Next match" className={chevron} onClick={onNextMatch}>
        <ChevronDown size={14} />
      </button>
    </span>
  );
}

function SearchBox(props: TopBarProps) {
  const box = useRef<HTMLInputElement>(null);
  const value = props.searchValue ?? "";
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    props.onSearchSubmit?.();
  };
  return (
    <div className="relative w-80">
      <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-[#64748b]" />
      <Input
        ref={box}
        id={SEARCH_INPUT_ID}
        placeholder="Search"
        autoComplete="off"
        spellCheck={false}
        value={value}
        onChange={(event) => props.onSearchChange?.(event.target.value)}
        onKeyDown={onKeyDown}
        className="h-9 rounded-lg bg-[var(--bg-tertiary)] pr-16 pl-9 text-sm dark:bg-white/5"
      />
      <div className="absolute top-1/2 right-2 flex -translate-y-1/2 items-center gap-1">
        {value !== "" ? (
          <button
            type="button"
            aria-label="Clear search"
            onClick={() => {
              props.onSearchChange?.("");
              box.current?.focus();
            }}
            className="rounded-full bg-[var(--bg-secondary)] px-1.5 text-xs leading-4 text-[var(--text-secondary)] dark:bg-white/10"
          >
            ×
          </button>
        ) : null}
        <FilterMenu {...props} />
      </div>
    </div>
  );
}

export function TopBar(props: TopBarProps) {
  return (
    <header className="relative flex h-14 shrink-0 items-center justify-between rounded-xl border border-[var(--border-color)] bg-[var(--bg-secondary)] px-4 text-sm text-[var(--text-primary)] dark:border-white/10 dark:bg-white/5 dark:text-[#f1f5f9]">
      <nav className="flex items-center gap-4" aria-label="Menus">
        <span className="text-xs font-semibold tracking-[0.08em] text-[var(--text-primary)] uppercase dark:text-white">
          Quillory
        </span>
        {TOP_BAR_MENUS.map((menu) => (
          <ActionMenu key={menu.title} menu={menu} />
        ))}
      </nav>
      <div className="absolute top-1/2 left-1/2 flex -translate-x-1/2 -translate-y-1/2 items-center gap-2">
        <button
          type="button"
          title="Search help"
          aria-label="Search help"
          onClick={() => void runAction("showSearchHelp")}
          className="flex h-9 w-9 items-center justify-center rounded-lg border border-[var(--border-color)] bg-[var(--bg-tertiary)] text-[var(--text-secondary)] hover:text-[var(--text-primary)]"
        >
          <CircleHelp size={16} />
        </button>
        <SearchBox {...props} />
        <div className="absolute top-1/2 left-full ml-3 -translate-y-1/2 text-xs whitespace-nowrap text-[#94a3b8]">
          <SearchStatus {...props} />
        </div>
      </div>
      <ThemeToggle />
    </header>
  );
}
