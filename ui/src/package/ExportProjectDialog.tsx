import { useEffect, useState } from "react";
import { Button, Dialog, DialogContent, DialogHeader, Spinner, ToggleRow } from "../kit";
import { DEFAULT_EXPORT_OPTIONS, type ProjectExportOptions } from "./projectExport";

export interface ExportProjectDialogProps {
  open: boolean;
  isProcessing: boolean;
  onOpenChange(open: boolean): void;
  onConfirm(options: ProjectExportOptions): void;
}

const ROWS: { key: keyof ProjectExportOptions; label: string; description: string }[] = [
  { key: "includeLabels", label: "Relationship labels", description: "Include edge labels/types." },
  { key: "includeTags", label: "Tags", description: "Include node tags." },
  { key: "includeNotes", label: "Notes", description: "Include project and node notes." },
];

/** The options of a package export: what of the project to leave out. */
export function ExportProjectDialog({ open, isProcessing, onOpenChange, onConfirm }: ExportProjectDialogProps) {
  const [options, setOptions] = useState(DEFAULT_EXPORT_OPTIONS);
  // Every opening starts with everything included.
  useEffect(() => {
    if (open) setOptions(DEFAULT_EXPORT_OPTIONS);
  }, [open]);

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="w-[460px]">
        <DialogHeader
          title="Export Project"
          description="Export the canvas layout and all linked files/folders into a sharable Quillory package."
        />
        <div className="flex flex-col gap-2">
          {ROWS.map((row) => (
            <ToggleRow
              key={row.key}
              label={<span className="font-medium">{row.label}</span>}
              description={row.description}
              checked={options[row.key]}
              disabled={isProcessing}
              onChange={(checked) => setOptions((current) => ({ ...current, [row.key]: checked }))}
            />
          ))}
        </div>
        <p className="mt-3 rounded-lg border border-[var(--border-color)] px-3 py-2 text-xs text-[var(--text-secondary)] dark:border-white/10">
          All files and folders referenced in this project are included automatically. Critical path and privilege
          shield data are calculated at view time and are not stored in the export.
        </p>
        {isProcessing ? (
          <div className="mt-3 flex items-center gap-2 text-sm text-[var(--text-secondary)]">
            <Spinner size="sm" />
            <span>Preparing export…</span>
          </div>
        ) : null}
        <div className="mt-5 flex justify-end gap-2">
          <Button variant="ghost" disabled={isProcessing} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={isProcessing} onClick={() => onConfirm(options)}>
            {isProcessing ? "Working…" : "Export Project"}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
