import { PanelRightClose, PanelRightOpen } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { joinClasses } from "../kit";
import { registerPendingSaves } from "../shared/pendingSaves";
import type { Id, Node, Project, Relationship } from "../types";
import { NodeDetails, type SectionFlags } from "./inspector/NodeDetails";
import type { ProjectNotesSaves } from "./inspector/ProjectNotes";
import { SAVE_DELAY_MS, savesWithListeners, type NotesTags } from "./inspector/savesWithListeners";
import { SelectionSummary } from "./inspector/SelectionSummary";
import type { NotesTagsSaves } from "./inspector/useNotesTagsEditor";
import { joinTags } from "./inspector/tags";

export interface InspectorPanelProps {
  collapsed: boolean;
  onToggle(): void;
  selectedNodes: readonly Node[];
  allNodes: readonly Node[];
  relationships: readonly Relationship[];
  project: Project | null;
  /** Answers whether the card was renamed. */
  onRenameNode(node: Node, name: string): Promise<boolean>;
  onOpenFile(node: Node): void;
  onRevealFile(node: Node): void;
  onSelectNode(id: Id): void;
  onUpdateNotesTags(node: Node, notes: string, tags: string): Promise<void>;
  /** Saves the notes of the project they were typed for. */
  onUpdateProjectNotes(projectId: Id, notes: string): Promise<void>;
  criticalPathEnabled: boolean;
  onToggleCriticalPath(): void;
  privilegeShieldEnabled: boolean;
  onTogglePrivilegeShield(): void;
  highlightActive: boolean;
  onToggleHighlight(): void;
}

const SECTIONS_AT_START: SectionFlags = { metadata: false, relationships: false, notes: true, tags: true };
/** How many of its own project notes texts the panel remembers per project. */
const SENT_KEPT = 20;

/** The right-hand column: the selected card's details, or the selection summary and the project. */
export function InspectorPanel(props: InspectorPanelProps) {
  const latest = useRef(props);
  latest.current = props;
  const [sections, setSections] = useState(SECTIONS_AT_START);
  // The saves outlive the card or project on screen: a waiting save still stores what was typed.
  const [nodeSaves] = useState<NotesTagsSaves>(() =>
    savesWithListeners<Id, "notes" | "tags", NotesTags<Node>>(SAVE_DELAY_MS, (_id, value) =>
      latest.current.onUpdateNotesTags(value.node, value.notes, joinTags(value.tags)),
    ),
  );
  const [projectSaves] = useState<ProjectNotesSaves>(() => {
    const sent = new Map<Id, string[]>();
    const saves = savesWithListeners<Id, "notes", string>(SAVE_DELAY_MS, (projectId, notes) => {
      const own = sent.get(projectId) ?? [];
      own.push(notes);
      sent.set(projectId, own.slice(-SENT_KEPT));
      return latest.current.onUpdateProjectNotes(projectId, notes);
    });
    return { ...saves, sent };
  });
  // Before the program ends, what was typed is stored without waiting for the pause.
  useEffect(
    () => registerPendingSaves(() => Promise.all([nodeSaves.saves.finishAll(), projectSaves.saves.finishAll()])),
    [nodeSaves, projectSaves],
  );

  const { collapsed, selectedNodes } = props;
  const shown = selectedNodes.length === 1 ? selectedNodes[0] : null;
  const subtitle = shown ? "Node details" : selectedNodes.length > 1 ? `${selectedNodes.length} selected` : "";

  return (
    <section
      aria-label="Inspector"
      inert={collapsed}
      className={joinClasses(
        "flex h-full shrink-0 flex-col overflow-hidden rounded-2xl transition-[width] duration-300",
        collapsed ? "w-0 border-0" : "w-[360px] border border-[var(--border-color)] bg-[var(--bg-secondary)]",
      )}
    >
      <header className="flex h-14 w-[360px] shrink-0 items-center justify-between p-3">
        <div className="min-w-0">
          <h2 className="text-sm font-semibold">Inspector</h2>
          <p className="min-h-4 text-xs text-[var(--text-secondary)]">{subtitle}</p>
        </div>
        <button
          type="button"
          aria-label={collapsed ? "Expand inspector" : "Collapse inspector"}
          onClick={props.onToggle}
          className="rounded-lg border border-[var(--border-color)] bg-[var(--bg-tertiary)] p-2 text-[var(--text-secondary)]"
        >
          {collapsed ? <PanelRightOpen size={16} /> : <PanelRightClose size={16} />}
        </button>
      </header>
      <div className="flex min-h-0 w-[360px] flex-1 flex-col gap-3 overflow-y-auto px-3 pb-4">
        {shown ? (
          <NodeDetails
            key={shown.id}
            node={shown}
            allNodes={props.allNodes}
            relationships={props.relationships}
            sections={sections}
            onToggleSection={(section) => setSections((flags) => ({ ...flags, [section]: !flags[section] }))}
            saves={nodeSaves}
            highlightActive={props.highlightActive}
            onRenameNode={props.onRenameNode}
            onOpenFile={props.onOpenFile}
            onRevealFile={props.onRevealFile}
            onSelectNode={props.onSelectNode}
            onToggleHighlight={props.onToggleHighlight}
          />
        ) : (
          <SelectionSummary
            count={selectedNodes.length}
            project={props.project}
            saves={projectSaves}
            criticalPathEnabled={props.criticalPathEnabled}
            onToggleCriticalPath={props.onToggleCriticalPath}
            privilegeShieldEnabled={props.privilegeShieldEnabled}
            onTogglePrivilegeShield={props.onTogglePrivilegeShield}
          />
        )}
      </div>
    </section>
  );
}
