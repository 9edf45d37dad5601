import { joinClasses } from "../../kit";
import type { Project } from "../../types";
import { ProjectNotes, type ProjectNotesSaves } from "./ProjectNotes";
import { CARD, HEADING } from "./styles";

interface SwitchRowProps {
  title: string;
  explanation: string;
  on: boolean;
  onClass: string;
  onToggle(): void;
}

function SwitchRow({ title, explanation, on, onClass, onToggle }: SwitchRowProps) {
  return (
    <div className="flex items-center justify-between gap-2 rounded-lg border border-[var(--border-color)] bg-[var(--bg-secondary)] px-3 py-2">
      <div>
        <p className="text-sm font-medium">{title}</p>
        <p className="text-xs text-[var(--text-secondary)]">{explanation}</p>
      </div>
      <button
        type="button"
        aria-label={title}
        aria-pressed={on}
        onClick={onToggle}
        className={joinClasses(
          "shrink-0 rounded-md px-3 py-1 text-xs font-semibold",
          on ? onClass : "border border-[var(--border-color)] bg-[var(--bg-primary)]",
        )}
      >
        {on ? "On" : "Off"}
      </button>
    </div>
  );
}

interface SelectionSummaryProps {
  count: number;
  project: Project | null;
  saves: ProjectNotesSaves;
  criticalPathEnabled: boolean;
  onToggleCriticalPath(): void;
  privilegeShieldEnabled: boolean;
  onTogglePrivilegeShield(): void;
}

/** The inspector's body when no single card is shown: the count, then the current project. */
export function SelectionSummary(props: SelectionSummaryProps) {
  const { project } = props;
  return (
    <>
      <div className={joinClasses(CARD, "p-4")}>
        <p className="text-sm font-semibold">{props.count} nodes selected</p>
        <p className="text-xs text-[var(--text-secondary)]">Common metadata only.</p>
      </div>
      {project && (
        <>
          <div className={joinClasses(CARD, "flex flex-col gap-1 p-4")}>
            <p className={HEADING}>Project</p>
            <p className="text-sm font-semibold">{project.name}</p>
            {project.description ? (
              <>
                <p className={joinClasses(HEADING, "mt-2")}>Description</p>
                <p className="text-sm">{project.description}</p>
              </>
            ) : null}
          </div>
          <div className={joinClasses(CARD, "flex flex-col gap-2 p-4")}>
            <p className={HEADING}>Project Notes</p>
            <ProjectNotes key={project.id} project={project} saves={props.saves} />
            <SwitchRow
              title="Critical Path"
              explanation="Highlight nodes by connection score."
              on={props.criticalPathEnabled}
              onClass="bg-[#ef4444] text-white shadow-[0_0_12px_rgba(239,68,68,0.6)]"
              onToggle={props.onToggleCriticalPath}
            />
            <SwitchRow
              title="Privilege Shield"
              explanation="Mark nodes with privileged/confidential paths."
              on={props.privilegeShieldEnabled}
              onClass="bg-[#f59e0b] text-[#0f172a] shadow-[0_0_12px_rgba(245,158,11,0.6)]"
              onToggle={props.onTogglePrivilegeShield}
            />
          </div>
        </>
      )}
    </>
  );
}
