import { Button, Dialog, DialogContent, DialogHeader } from "../kit";

export function DotFileNotice({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-w-[380px]">
        <DialogHeader
          title="Dot files are not supported"
          description="Hidden files (such as .DS_Store) are skipped. Please drop visible files and folders."
        />
        <div className="flex justify-end">
          <Button onClick={() => onOpenChange(false)}>Got it</Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
