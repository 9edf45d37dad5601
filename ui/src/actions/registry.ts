// The registry of user actions. The root tells it where its current operations are; every surface
// runs actions by id, so a second way to reach an action is one line, never a second implementation.
import type { AppOperations } from "../shared/appOperations";
import type { Action } from "./action";

const actions = new Map<string, Action>();
let currentOperations: () => AppOperations | null = () => null;

export function registerActions(list: readonly Action[]): void {
  for (const action of list) {
    if (actions.has(action.id)) throw new Error(`Action ${action.id} is registered twice`);
    actions.set(action.id, action);
  }
}

/** The root calls this once; the getter answers its operations as they are when it is called. */
export function provideOperations(get: () => AppOperations | null): void {
  currentOperations = get;
}

export function getAction(id: string): Action | undefined {
  return actions.get(id);
}

export function isActionEnabled(id: string): boolean {
  const action = actions.get(id);
  const operations = currentOperations();
  if (!action || !operations) return false;
  return action.enabled ? action.enabled(operations) : true;
}

export function isActionChecked(id: string): boolean {
  const action = actions.get(id);
  const operations = currentOperations();
  return Boolean(action?.checked && operations && action.checked(operations));
}

/** Runs the action when it exists and is enabled; answers whether it ran. */
export function runAction(id: string): boolean {
  const action = actions.get(id);
  const operations = currentOperations();
  if (!action || !operations) return false;
  if (action.enabled && !action.enabled(operations)) return false;
  // A failing action is reported here, never thrown into the key, menu or click that ran it.
  try {
    action.run(operations);
  } catch (failure) {
    console.error(`[app] action ${id} failed`, failure);
  }
  return true;
}

/** Test support: forgets every registered action and the operations. */
export function resetActionRegistry(): void {
  actions.clear();
  currentOperations = () => null;
}
