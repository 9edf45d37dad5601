import * as ContextMenu from "@radix-ui/react-context-menu";
import { Clock3, FolderPlus, MoreHorizontal, PanelLeftClose, PanelLeftOpen } from "lucide-react";
import type { KeyboardEvent, MouseEvent } from "react";
import { Button, Spinner, Tooltip, TooltipContent, TooltipTrigger, joinClasses } from "../kit";
import type { Id, Project } from "../types";

export interface ProjectSidebarProps {
  projects: Project[];
  currentId: Id | null;
  collapsed: boolean;
  isLoading: boolean;
  onToggleCollapse(): void;
  onCreate(): void;
  onSelect(id: Id): void;
  onRename(project: Project): void;
  onDelete(project: Project): void;
  searchEmpty?: boolean;
}

const UPDATED_FORMAT: Intl.DateTimeFormatOptions = { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" };

export function formatUpdated(updatedAt: number): string {
  return new Date(updatedAt).toLocaleString(undefined, UPDATED_FORMAT);
}

/** Opens the entry's context menu at the centre of the "Project actions" control, without selecting. */
function openEntryMenu(event: MouseEvent<HTMLElement>) {
  event.preventDefault();
  event.stopPropagation();
  const control = event.currentTarget;
  const entry = control.closest("button");
  if (!entry) return;
  const box = control.getBoundingClientRect();
  entry.dispatchEvent(
    new window.MouseEvent("contextmenu", {
      bubbles: true,
      cancelable: true,
      clientX: box.left + box.width / 2,
      clientY: box.top + box.height / 2,
    }),
  );
}

function pressOnKey(event: KeyboardEvent<HTMLElement>) {
  if (event.key !== "Enter" && event.key !== " ") return;
  event.preventDefault();
  event.stopPropagation();
  event.currentTarget.click();
}

const MENU_ITEM =
  "cursor-default rounded px-2 py-2 outline-none data-[highlighted]:bg-[var(--bg-tertiary)] dark:data-[highlighted]:bg-white/10";

function ProjectEntry({
  project,
  current,
  onSelect,
  onRename,
  onDelete,
}: {
  project: Project;
  current: boolean;
  onSelect(id: Id): void;
  onRename(project: Project): void;
  onDelete(project: Project): void;
}) {
  return (
    <ContextMenu.Root>
      <ContextMenu.Trigger asChild>
        <button
          type="button"
          data-project-id={project.id}
          aria-current={current ? "true" : undefined}
          onClick={() => onSelect(project.id)}
          className={joinClasses(
            "w-full rounded-xl border p-3 text-left transition-colors",
            current
              ? "border-[var(--accent-hover)] bg-[var(--accent-primary)]/10 shadow-[0_12px_30px_rgba(15,118,110,0.15)] " +
                  "dark:border-[#38bdf8]/50 dark:bg-[#38bdf8]/10 dark:shadow-[0_10px_30px_rgba(56,189,248,0.15)]"
              : "border-[var(--border-color)] bg-[var(--bg-primary)] hover:border-[var(--accent-hover)] hover:bg-[var(--bg-tertiary)]",
          )}
        >
          <div className="flex items-start gap-2">
            <span className="mt-1.5 h-2.5 w-2.5 shrink-0 rounded-full bg-[var(--accent-primary)]/80 dark:bg-[#38bdf8]/70" />
            <span className="min-w-0 flex-1 text-sm font-semibold break-words">{project.name}</span>
            <span
              role="button"
              tabIndex={0}
              aria-label="Project actions"
              onClick={openEntryMenu}
              onKeyDown={pressOnKey}
              className="flex h-4 w-4 shrink-0 items-center justify-center rounded text-[var(--text-secondary)] hover:text-[var(--text-primary)] focus-visible:outline-2 focus-visible:outline-[var(--accent-primary)]"
            >
              <MoreHorizontal size={16} />
            </span>
          </div>
          {project.description ? (
            <p className="mt-1 max-h-10 overflow-hidden text-xs text-[var(--text-secondary)]">{project.description}</p>
          ) : null}
          <div className="mt-2 flex items-center gap-1 text-[11px] text-[var(--text-secondary)]">
            <Clock3 size={12} />
            <span>Updated {formatUpdated(project.updatedAt)}</span>
          </div>
        </button>
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content
          className={
            "z-50 min-w-[180px] rounded-md border border-[var(--border-color)] bg-[var(--bg-primary)] p-1 text-sm " +
            "text-[var(--text-primary)] shadow-lg backdrop-blur dark:bg-[#0f172a]/95"
          }
        >
          <ContextMenu.Item className={MENU_ITEM} onSelect={() => onSelect(project.id)}>
            Open
          </ContextMenu.Item>
          <ContextMenu.Item className={MENU_ITEM} onSelect={() => onRename(project)}>
            Rename
          </ContextMenu.Item>
          <ContextMenu.Separator className="my-1 h-px bg-[var(--border-color)]" />
          <ContextMenu.Item
            className={joinClasses(
              MENU_ITEM,
              "text-[#dc2626] data-[highlighted]:bg-[#fef2f2] dark:text-[#fca5a5] dark:data-[highlighted]:bg-[#ef4444]/20",
            )}
            onSelect={() => onDelete(project)}
          >
            Delete
          </ContextMenu.Item>
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

export function ProjectSidebar({
  projects,
  currentId,
  collapsed,
  isLoading,
  onToggleCollapse,
  onCreate,
  onSelect,
  onRename,
  onDelete,
  searchEmpty = false,
}: ProjectSidebarProps) {
  const collapseLabel = collapsed ? "Expand project sidebar" : "Collapse project sidebar";
  return (
    <aside
      aria-label="Projects"
      className={joinClasses(
        "flex h-full shrink-0 flex-col overflow-hidden rounded-2xl text-[var(--text-primary)] transition-[width] duration-300",
        collapsed
          ? "w-0 border-0"
          : "w-[280px] border border-[var(--border-color)] bg-[var(--bg-secondary)] dark:border-white/10 dark:bg-[#0a0f1e]/90",
      )}
    >
      <div className="flex w-[280px] items-center gap-3 p-3">
        <img src="/quillory.svg" alt="Quillory logo" className="h-10 w-10 rounded-xl" />
        <div className="min-w-0 flex-1">
          <div className="text-sm font-semibold">Projects</div>
          <div className="text-xs text-[var(--text-secondary)]">Sorted by last update</div>
        </div>
        <Tooltip delayDuration={0}>
          <TooltipTrigger asChild>
            <button
              type="button"
              aria-label={collapseLabel}
              onClick={onToggleCollapse}
              className="rounded-lg border border-[var(--border-color)] bg-[var(--bg-tertiary)] p-2 hover:text-[var(--accent-primary)]"
            >
              {collapsed ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
            </button>
          </TooltipTrigger>
          <TooltipContent>{collapsed ? "Expand" : "Collapse"}</TooltipContent>
        </Tooltip>
      </div>
      <div className="w-[280px] px-3 pb-3">
        <Button variant="primary" size="md" className="w-full" onClick={onCreate}>
          <FolderPlus size={16} />
          New project
        </Button>
      </div>
      <div className="flex w-[280px] min-h-0 flex-1 flex-col gap-2 overflow-y-auto px-2 pb-4">
        {isLoading ? (
          <div className="flex flex-1 items-center justify-center">
            <Spinner size="md" />
          </div>
        ) : projects.length === 0 ? (
          <div className="rounded-xl border border-[var(--border-color)] bg-[var(--bg-primary)] p-4 text-sm text-[var(--text-secondary)]">
            {searchEmpty ? "No matches. Try a different search." : "No projects yet. Create one to start mapping."}
          </div>
        ) : (
          projects.map((project) => (
            <ProjectEntry
              key={project.id}
              project={project}
              current={project.id === currentId}
              onSelect={onSelect}
              onRename={onRename}
              onDelete={onDelete}
            />
          ))
        )}
      </div>
    </aside>
  );
}
