// One item of an in-window menu, drawn from the action registry: its label, its shortcut hint,
// whether it can be chosen now and, for a check item, whether it is ticked.
import { hintText } from "../actions/keyHints";
import { getAction, isActionChecked, isActionEnabled, runAction } from "../actions/registry";
import { DropdownMenuCheckboxItem, DropdownMenuItem, DropdownMenuShortcut } from "../kit";
import { isApplePlatform } from "../stores/theme";

export interface ActionMenuItemProps {
  action: string;
  /** A label of its own in this menu, in place of the action's. */
  label?: string;
  /** Drawn as a check item, ticked while the action says so. */
  check?: boolean;
}

export function ActionMenuItem({ action: id, label, check }: ActionMenuItemProps) {
  const action = getAction(id);
  if (!action) return null;
  const hint = action.keys ? hintText(action.keys, isApplePlatform()) : "";
  const content = (
    <>
      {label ?? action.label}
      {hint ? <DropdownMenuShortcut className="pl-4">{hint}</DropdownMenuShortcut> : null}
    </>
  );
  const enabled = isActionEnabled(id);
  const choose = () => void runAction(id);
  return check ? (
    <DropdownMenuCheckboxItem className="whitespace-nowrap" checked={isActionChecked(id)} disabled={!enabled} onSelect={choose}>
      {content}
    </DropdownMenuCheckboxItem>
  ) : (
    <DropdownMenuItem className="whitespace-nowrap" disabled={!enabled} onSelect={choose}>
      {content}
    </DropdownMenuItem>
  );
}
