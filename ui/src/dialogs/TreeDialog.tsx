import { useState } from "react";
import { GeneratedViewPanel, type ViewDirection } from "./GeneratedViewPanel";

export interface TreeChoices {
  direction: ViewDirection;
}

export interface TreeDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onGenerate(choices: TreeChoices): void;
}

const DIRECTIONS: readonly ViewDirection[] = ["down", "up", "right", "left"];

/** Options of a folder's tree view. Closed, it does not exist, so each opening starts afresh. */
export function TreeDialog({ open, onOpenChange, onGenerate }: TreeDialogProps) {
  if (!open) return null;
  return <TreePanel onOpenChange={onOpenChange} onGenerate={onGenerate} />;
}

function TreePanel({ onOpenChange, onGenerate }: Omit<TreeDialogProps, "open">) {
  const [direction, setDirection] = useState<ViewDirection>("down");
  const close = () => onOpenChange(false);
  return (
    <GeneratedViewPanel
      title="Generate Tree View"
      subtitle="Choose the direction for the tree layout."
      confirmText="Generate Tree"
      directions={DIRECTIONS}
      direction={direction}
      onDirectionChange={setDirection}
      onCancel={close}
      onDismiss={close}
      onConfirm={() => onGenerate({ direction })}
    />
  );
}
