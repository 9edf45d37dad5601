import { lastComponent } from "../board/input/dropPlacement";
import { Button, Dialog, DialogContent, DialogHeader } from "../kit";

/** What the notice says about `count` dropped items whose names are not valid text. */
export function skippedDropDescription(count: number): string {
  return count === 1
    ? "1 dropped item was not added: its name is not valid text, so it cannot be stored."
    : `${count} dropped items were not added: their names are not valid text, so they cannot be stored.`;
}

/**
 * Tells which dropped items were left out because their names cannot be stored; the others of the
 * drop were added as usual. `paths` come with every bad byte shown as "�".
 */
export function SkippedDropNotice({ paths, onClose }: { paths: readonly string[]; onClose(): void }) {
  return (
    <Dialog open={paths.length > 0} onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-[420px]">
        <DialogHeader title="Some items were not added" description={skippedDropDescription(paths.length)} />
        <ul className="max-h-48 overflow-y-auto text-sm" aria-label="Items not added">
          {paths.map((path, index) => (
            <li key={index} title={path} className="font-mono text-xs break-all">
              {lastComponent(path)}
            </li>
          ))}
        </ul>
        <div className="mt-4 flex justify-end">
          <Button onClick={onClose}>Got it</Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
