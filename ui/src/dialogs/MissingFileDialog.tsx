import { FolderOpen, TriangleAlert } from "lucide-react";
import { Button, Dialog, DialogContent, DialogHeader } from "../kit";
import type { Node } from "../types";

export interface MissingFileDialogProps {
  node: Node | null;
  onOpenChange(open: boolean): void;
  onOpenFolder(node: Node): void;
}

export function MissingFileDialog({ node, onOpenChange, onOpenFolder }: MissingFileDialogProps) {
  return (
    <Dialog open={node !== null} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[425px]" aria-describedby={undefined}>
        <DialogHeader title="File Not Found" />
        {node ? (
          <div className="flex flex-col items-center gap-3 text-center">
            <div className="flex h-16 w-16 items-center justify-center rounded-full bg-red-100 dark:bg-red-500/15">
              <TriangleAlert size={32} className="text-red-600 dark:text-red-400" />
            </div>
            <p className="text-sm">
              The file <span className="font-semibold">{node.fileName}</span> could not be found at its original
              location.
            </p>
            <code className="w-full rounded-md bg-[var(--bg-tertiary)] px-3 py-2 font-mono text-xs break-all">
              {node.filePath}
            </code>
            <p className="text-xs text-[var(--text-secondary)]">It may have been moved, renamed, or deleted.</p>
          </div>
        ) : null}
        <div className="mt-5 flex justify-end gap-2">
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
          <Button onClick={() => node && onOpenFolder(node)}>
            <FolderOpen size={16} />
            Open Last Known Folder
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
