// One user action: written once, reached from keys, the application menu, the top bar's menus,
// the board's context menus, the floating toolbar and the inspector.
import type { AppOperations } from "../shared/appOperations";

export interface Action {
  /** Stable name, used by every surface that runs the action. */
  readonly id: string;
  /** The label that menus show. */
  readonly label: string;
  /**
   * The shortcut as key names, shown as a hint: "Mod", "Shift", "Alt", then the key ("Esc", "?", "+").
   * Only informs; which keys run the action is the key map's business.
   */
  readonly keys?: readonly string[];
  /** Whether the action can run now; absent means always. */
  readonly enabled?: (operations: AppOperations) => boolean;
  /** For check items: whether the item is ticked now. */
  readonly checked?: (operations: AppOperations) => boolean;
  /** Runs the action against the root's operations as they are at this moment. */
  readonly run: (operations: AppOperations) => void;
}

export function defineAction(action: Action): Action {
  return action;
}
