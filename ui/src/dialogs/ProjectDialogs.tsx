import type { ProjectValues } from "../stores/projectStore";
import type { Id, Project } from "../types";
import { DeleteProjectDialog } from "./DeleteProjectDialog";
import { ProjectFormDialog } from "./ProjectFormDialog";

export interface ProjectDialogsProps {
  createOpen: boolean;
  onCloseCreate(): void;
  renameTarget: Project | null;
  onCloseRename(): void;
  deleteTarget: Project | null;
  onCloseDelete(): void;
  onCreate(values: ProjectValues): Promise<unknown>;
  onRename(id: Id, values: ProjectValues): Promise<unknown>;
  onDelete(id: Id): Promise<unknown>;
}

export function ProjectDialogs(props: ProjectDialogsProps) {
  const { createOpen, renameTarget, deleteTarget } = props;
  return (
    <>
      <ProjectFormDialog
        mode="create"
        open={createOpen}
        onOpenChange={(open) => !open && props.onCloseCreate()}
        onSubmit={async (values) => {
          await props.onCreate(values);
          props.onCloseCreate();
        }}
      />
      <ProjectFormDialog
        mode="rename"
        open={renameTarget !== null}
        initial={renameTarget}
        onOpenChange={(open) => !open && props.onCloseRename()}
        onSubmit={async (values) => {
          if (!renameTarget) return;
          await props.onRename(renameTarget.id, values);
          props.onCloseRename();
        }}
      />
      <DeleteProjectDialog
        open={deleteTarget !== null}
        project={deleteTarget}
        onOpenChange={(open) => !open && props.onCloseDelete()}
        onConfirm={async () => {
          if (!deleteTarget) return;
          await props.onDelete(deleteTarget.id);
          props.onCloseDelete();
        }}
      />
    </>
  );
}
