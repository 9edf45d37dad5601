import { type FormEvent, useEffect, useState } from "react";
import { failureText } from "../bridge";
import { Button, Dialog, DialogContent, DialogHeader, Input, Textarea } from "../kit";
import type { ProjectValues } from "../stores/projectStore";
import type { Project } from "../types";

export interface ProjectFormDialogProps {
  mode: "create" | "rename";
  open: boolean;
  onOpenChange(open: boolean): void;
  initial?: Project | null;
  onSubmit(values: ProjectValues): Promise<unknown>;
}

const TEXTS = {
  create: { title: "Create project", description: "Name your canvas and optionally add context.", submit: "Create" },
  rename: { title: "Rename project", description: "Update the project name or add more context.", submit: "Save" },
};

export function ProjectFormDialog({ mode, open, onOpenChange, initial, onSubmit }: ProjectFormDialogProps) {
  const initialName = initial?.name ?? "";
  const initialDescription = initial?.description ?? "";
  const [name, setName] = useState(initialName);
  const [description, setDescription] = useState(initialDescription);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const refill = () => {
    setName(initialName);
    setDescription(initialDescription);
  };

  // The fields follow the dialog's opening and closing and the project it edits.
  useEffect(refill, [open, initial?.id, initialName, initialDescription]);
  // A command still running when the dialog was closed may fail later; its text belongs to that
  // closed dialog, not to the next opening.
  useEffect(() => {
    if (open) setError(null);
  }, [open]);

  const requestClose = () => {
    refill();
    setError(null);
    onOpenChange(false);
  };

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    const trimmed = name.trim();
    if (trimmed === "") {
      setError("Project name is required");
      return;
    }
    setSaving(true);
    setError(null);
    try {
      const trimmedDescription = description.trim();
      await onSubmit({ name: trimmed, description: trimmedDescription === "" ? undefined : trimmedDescription });
      refill();
      setError(null);
      onOpenChange(false);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  };

  const texts = TEXTS[mode];
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? onOpenChange(true) : requestClose())}>
      <DialogContent>
        <DialogHeader title={texts.title} description={texts.description} />
        <form className="flex flex-col gap-4" onSubmit={submit}>
          <label className="flex flex-col gap-2">
            <span className="text-sm">Project name</span>
            <Input
              autoFocus
              value={name}
              placeholder="e.g. Discovery Responses"
              onChange={(event) => setName(event.target.value)}
            />
          </label>
          <label className="flex flex-col gap-2">
            <span className="text-sm">Description (optional)</span>
            <Textarea
              rows={4}
              value={description}
              placeholder="Add helpful context for this canvas..."
              onChange={(event) => setDescription(event.target.value)}
            />
          </label>
          {error ? <p className="text-sm text-[#fca5a5]">{error}</p> : null}
          <div className="flex justify-end gap-2">
            <Button variant="ghost" onClick={requestClose}>
              Cancel
            </Button>
            <Button type="submit" disabled={saving}>
              {saving ? "Saving..." : texts.submit}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
