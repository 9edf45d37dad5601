import { Button, Dialog, DialogContent, DialogHeader } from "../kit";

/** One line of a notice's list: what it shows, and the whole of it on hover when that says more. */
export interface NoticeItem {
  label: string;
  title?: string;
}

export interface NamesNoticeProps {
  title: string;
  description: string;
  /** The list's accessible name. */
  listLabel: string;
  items: readonly NoticeItem[];
  /** How many more there are than the list shows. */
  more?: number;
  onClose(): void;
}

/** A notice that names what was left out of the user's last action; shown while it has something to tell. */
export function NamesNotice({ title, description, listLabel, items, more = 0, onClose }: NamesNoticeProps) {
  return (
    <Dialog open={items.length > 0 || more > 0} onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-[420px]">
        <DialogHeader title={title} description={description} />
        <ul className="max-h-48 overflow-y-auto text-sm" aria-label={listLabel}>
          {items.map((item, index) => (
            <li key={index} title={item.title ?? item.label} className="font-mono text-xs break-all">
              {item.label}
            </li>
          ))}
        </ul>
        {more > 0 ? <p className="mt-1 text-xs text-[var(--text-secondary)]">and {more} more</p> : null}
        <div className="mt-4 flex justify-end">
          <Button onClick={onClose}>Got it</Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
