import { useState } from "react";
import { Button } from "./Button";
import { Dialog, DialogContent, DialogHeader } from "./Dialog";

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  description?: string;
  onConfirm(): Promise<void> | void;
  confirmText?: string;
  cancelText?: string;
  variant?: "default" | "destructive";
}

const DESTRUCTIVE =
  "border-[#dc2626] bg-[#dc2626] text-white hover:bg-[#b91c1c] dark:border-[#dc2626] dark:bg-[#dc2626] dark:hover:bg-[#b91c1c] shadow-none dark:shadow-none";

export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  description,
  onConfirm,
  confirmText = "Confirm",
  cancelText = "Cancel",
  variant = "default",
}: ConfirmDialogProps) {
  const [processing, setProcessing] = useState(false);

  const confirm = async () => {
    setProcessing(true);
    try {
      await onConfirm();
      onOpenChange(false);
    } catch {
      // The caller reports the failure; the dialog stays open and usable.
    } finally {
      setProcessing(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader title={title} description={description} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            {cancelText}
          </Button>
          <Button
            variant="primary"
            disabled={processing}
            onClick={confirm}
            className={variant === "destructive" ? DESTRUCTIVE : undefined}
          >
            {processing ? "Processing..." : confirmText}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
