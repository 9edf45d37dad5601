// The "Keyboard Shortcuts" dialog: four groups of shortcuts with their keys drawn as key caps.
import { keyCapText } from "../actions/keyHints";
import { getAction } from "../actions/registry";
import { SHORTCUT_GROUPS, type ShortcutRow } from "../actions/shortcutGroups";
import { Dialog, DialogContent, DialogHeader } from "../kit";
import { isApplePlatform } from "../stores/theme";

export interface KeyboardShortcutsDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

function rowText(row: ShortcutRow): { description: string; keys: readonly string[] } {
  if (!("action" in row)) return row;
  const action = getAction(row.action);
  return { description: action?.label ?? row.action, keys: action?.keys ?? [] };
}

export function KeyboardShortcutsDialog({ open, onOpenChange }: KeyboardShortcutsDialogProps) {
  const applePlatform = isApplePlatform();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {/* On a short window the groups scroll under the title instead of running off the screen. */}
      <DialogContent className="flex max-h-[90vh] w-[90vw] max-w-[1152px] flex-col">
        <DialogHeader title="Keyboard Shortcuts" description="Boost your workflow with these shortcuts." />
        <div className="mt-4 grid min-h-0 grid-cols-3 gap-x-12 gap-y-10 overflow-y-auto xl:grid-cols-4">
          {SHORTCUT_GROUPS.map((group) => (
            <section key={group.title} aria-label={group.title}>
              <h3 className="mb-3 text-xs font-semibold tracking-wider text-[var(--text-secondary)] uppercase">
                {group.title}
              </h3>
              <ul className="flex flex-col gap-2">
                {group.rows.map((row) => {
                  const { description, keys } = rowText(row);
                  return (
                    <li key={description} className="flex items-center justify-between gap-4 text-sm text-[var(--text-primary)]">
                      <span>{description}</span>
                      <span className="flex shrink-0 gap-1">
                        {keys.map((key) => (
                          <kbd
                            key={key}
                            className="min-w-5 rounded border border-[var(--border-color)] bg-[var(--bg-secondary)] px-1.5 text-center font-mono text-xs shadow-sm dark:border-white/10 dark:bg-white/10"
                          >
                            {keyCapText(key, applePlatform)}
                          </kbd>
                        ))}
                      </span>
                    </li>
                  );
                })}
              </ul>
            </section>
          ))}
        </div>
      </DialogContent>
    </Dialog>
  );
}
