import { ExternalLink, FileText, Folder, FolderSearch, Trash2, TriangleAlert } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import { Button, Spinner, joinClasses } from "../kit";
import type { Id, Node, Project } from "../types";

export interface CardListProps {
  project: Project | null;
  isSwitching: boolean;
  nodes: Node[];
  selectedNodeIds: Set<Id>;
  onSelectNodes(ids: Id[], additive: boolean): void;
  onOpenNode(node: Node): void;
  onRevealNode(node: Node): void;
  onDeleteNodes(ids: Id[]): void;
}

function RowAction({ label, onClick, children }: { label: string; onClick(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
      className="rounded p-1 text-[var(--text-secondary)] opacity-0 group-hover:opacity-100 hover:text-[var(--text-primary)] focus-visible:opacity-100"
    >
      {children}
    </button>
  );
}

/** The board area before the board itself is built in: the current project's cards as a list. */
export function CardList({
  project,
  isSwitching,
  nodes,
  selectedNodeIds,
  onSelectNodes,
  onOpenNode,
  onRevealNode,
  onDeleteNodes,
}: CardListProps) {
  if (!project) {
    return (
      <div className="flex h-full items-center justify-center text-xl text-[#475569] dark:text-[#94a3b8]">
        Select or create a project to start mapping.
      </div>
    );
  }

  const select = (event: MouseEvent, id: Id) => onSelectNodes([id], event.ctrlKey || event.metaKey);

  return (
    <div className="relative flex h-full flex-col overflow-hidden rounded-2xl border border-[var(--canvas-border)] bg-[var(--canvas-bg)]">
      <div className="flex items-center justify-between gap-3 border-b border-[var(--border-color)] px-4 py-3">
        <div className="min-w-0">
          <div className="truncate text-sm font-semibold">{project.name}</div>
          <div className="text-xs text-[var(--text-secondary)]">
            {nodes.length === 1 ? "1 card" : `${nodes.length} cards`}
            {selectedNodeIds.size > 0 ? ` · ${selectedNodeIds.size} selected` : ""}
          </div>
        </div>
        <Button
          variant="outline"
          size="sm"
          disabled={selectedNodeIds.size === 0}
          onClick={() => onDeleteNodes([...selectedNodeIds])}
        >
          <Trash2 size={16} />
          Remove
        </Button>
      </div>
      {nodes.length === 0 ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-2 p-8 text-center text-[var(--text-secondary)]">
          <FileText size={32} className="opacity-60" />
          <div className="text-sm">Drop files or folders onto the window to add them to this project.</div>
        </div>
      ) : (
        <ul className="flex-1 overflow-y-auto p-2" aria-label="Cards">
          {nodes.map((node) => {
            const selected = selectedNodeIds.has(node.id);
            return (
              <li
                key={node.id}
                data-node-id={node.id}
                aria-selected={selected}
                onClick={(event) => select(event, node.id)}
                onDoubleClick={() => onOpenNode(node)}
                className={joinClasses(
                  "group flex cursor-default items-center gap-3 rounded-lg border px-3 py-2",
                  selected
                    ? "border-[var(--accent-hover)] bg-[var(--accent-primary)]/10"
                    : "border-transparent hover:bg-[var(--bg-tertiary)]",
                )}
              >
                {node.fileType === "FOLDER" ? (
                  <Folder size={18} className="shrink-0 text-[var(--accent-primary)]" />
                ) : (
                  <FileText size={18} className="shrink-0 text-[var(--text-secondary)]" />
                )}
                <div className="min-w-0 flex-1">
                  <div className="truncate text-sm font-medium">{node.displayName || node.fileName}</div>
                  <div className="truncate text-xs text-[var(--text-secondary)]">{node.filePath}</div>
                </div>
                {node.missing ? (
                  <span className="flex items-center gap-1 text-xs text-red-600 dark:text-red-400">
                    <TriangleAlert size={14} /> Missing
                  </span>
                ) : null}
                <RowAction label="Open" onClick={() => onOpenNode(node)}>
                  <ExternalLink size={16} />
                </RowAction>
                <RowAction label="Show in folder" onClick={() => onRevealNode(node)}>
                  <FolderSearch size={16} />
                </RowAction>
              </li>
            );
          })}
        </ul>
      )}
      {isSwitching ? (
        <div className="absolute inset-0 flex items-center justify-center bg-white/70 backdrop-blur-sm dark:bg-black/40">
          <div className="flex items-center gap-2 rounded-full border border-[#e2e8f0] bg-white/90 px-4 py-2 text-sm text-[#334155] shadow-sm">
            <Spinner size="md" /> Loading project…
          </div>
        </div>
      ) : null}
    </div>
  );
}
