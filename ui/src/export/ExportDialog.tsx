import { useState } from "react";
import { Button, Checkbox, Dialog, DialogContent, DialogHeader, Spinner } from "../kit";
import { ALL_EXPORT_OPTIONS, type ExportMode, type ExportOptions, type ImageFormat } from "./exportOptions";

export interface ExportDialogProps {
  open: boolean;
  format: ImageFormat | null;
  mode: ExportMode;
  isProcessing: boolean;
  onOpenChange(open: boolean): void;
  onConfirm(options: ExportOptions): void;
}

const IMAGE_ROWS: [keyof ExportOptions, string][] = [
  ["labels", "Relationship labels"],
  ["icons", "File/Folder icons"],
  ["privilege", "Privilege shield"],
  ["critical", "Critical path scores"],
];
const REPORT_ROWS: [keyof ExportOptions, string][] = [
  ["includeNotes", "Include notes (report)"],
  ["includeTags", "Include tags (report)"],
];

function title(format: ImageFormat, mode: ExportMode): string {
  if (mode === "report" && format === "pdf") return "Export PDF Report";
  return `Export as ${format.toUpperCase()}`;
}

function OptionRow(props: { label: string; checked: boolean; disabled: boolean; onChange(checked: boolean): void }) {
  return (
    <label
      className={
        "flex cursor-pointer items-center gap-3 rounded-lg border border-[var(--border-color)] bg-[var(--bg-secondary)] " +
        "px-3 py-2 text-sm hover:bg-[var(--bg-tertiary)] dark:border-white/10"
      }
    >
      <Checkbox checked={props.checked} disabled={props.disabled} onCheckedChange={props.onChange} />
      <span>{props.label}</span>
    </label>
  );
}

/** The options of an image export or of the PDF report. */
export function ExportDialog({ open, format, mode, isProcessing, onOpenChange, onConfirm }: ExportDialogProps) {
  const [options, setOptions] = useState<ExportOptions>(ALL_EXPORT_OPTIONS);
  // Every opening, and every change of format, starts with everything included (before it shows).
  const [shownFor, setShownFor] = useState({ open, format });
  if (shownFor.open !== open || shownFor.format !== format) {
    setShownFor({ open, format });
    if (open) setOptions(ALL_EXPORT_OPTIONS);
  }

  if (!format) return null;
  const row = ([key, label]: [keyof ExportOptions, string]) => (
    <OptionRow
      key={key}
      label={label}
      checked={options[key]}
      disabled={isProcessing}
      onChange={(checked) => setOptions((previous) => ({ ...previous, [key]: checked }))}
    />
  );
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[420px]">
        <DialogHeader
          title={title(format, mode)}
          description={
            mode === "report" ? "Choose what to include in the report and canvas." : "Choose what to include in the export."
          }
        />
        <div className="flex flex-col gap-2">
          {IMAGE_ROWS.map(row)}
          {mode === "report" && (
            <div className="flex flex-col gap-2 rounded-lg border border-[var(--border-color)] p-3 dark:border-white/10">
              <div className="text-xs font-semibold tracking-wide text-[var(--text-secondary)] uppercase">Report content</div>
              {REPORT_ROWS.map(row)}
            </div>
          )}
          {isProcessing && (
            <div className="flex items-center gap-2 text-sm text-[var(--text-secondary)]">
              <Spinner size="sm" />
              <span>Preparing export…</span>
            </div>
          )}
        </div>
        <div className="mt-5 flex justify-end gap-2">
          <Button variant="ghost" disabled={isProcessing} onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={isProcessing} onClick={() => onConfirm(options)}>
            {isProcessing ? "Working…" : "Export"}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
