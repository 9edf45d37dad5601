import { useEffect, useState } from "react";
import { failureText } from "../bridge";
import { Button, Dialog, DialogContent, DialogHeader } from "../kit";
import type { Project } from "../types";

export interface DeleteProjectDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  project: Project | null;
  onConfirm(): Promise<unknown>;
}

export const REMOVAL_WARNING =
  "This will remove all files and relationships. Original files on disk won't be affected.";

export function DeleteProjectDialog({ open, onOpenChange, project, onConfirm }: DeleteProjectDialogProps) {
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => setError(null), [open, project?.id]);

  const confirm = async () => {
    if (!project) return;
    setDeleting(true);
    setError(null);
    try {
      await onConfirm();
      onOpenChange(false);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setDeleting(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader title="Delete project" description={REMOVAL_WARNING} />
        <p className="text-sm text-[var(--text-primary)] dark:text-[#cbd5e1]">
          You're about to delete{" "}
          <span className="font-semibold dark:text-white">{project ? project.name : "this project"}</span>.
        </p>
        {error ? <p className="mt-2 text-sm text-[#fca5a5]">{error}</p> : null}
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button variant="outline" disabled={deleting} onClick={confirm}>
            {deleting ? "Deleting..." : "Delete"}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
