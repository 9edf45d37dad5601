import { type RefObject, useCallback, useEffect, useRef } from "react";
import { useProjectStore } from "../stores/projectStore";
import type { Id, Viewport } from "../types";

export const VIEWPORT_STORE_DELAY_MS = 1000;

/**
 * Stores a project's view once changes have stopped for a second. The project is the one that was
 * current when the change was made, even if another is current by the time the timer fires.
 */
export function useDebouncedViewportStore(
  lastStoredView: RefObject<Map<Id, Viewport>>,
): (projectId: Id, next: Viewport) => void {
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => () => {
    if (pending.current) clearTimeout(pending.current);
  }, []);

  return useCallback((projectId: Id, next: Viewport) => {
    console.debug("[viewport] persist requested", { projectId, next });
    if (pending.current) clearTimeout(pending.current);
    pending.current = setTimeout(() => {
      pending.current = null;
      lastStoredView.current.set(projectId, next);
      useProjectStore
        .getState()
        .updateViewport(projectId, next)
        .then(() => console.debug("[viewport] persisted", { projectId }))
        .catch((failure) => console.error("[viewport] persist failed", failure));
    }, VIEWPORT_STORE_DELAY_MS);
  }, [lastStoredView]);
}
