import { type RefObject, useCallback, useEffect, useRef } from "react";
import { registerPendingSaves } from "../shared/pendingSaves";
import { useProjectStore } from "../stores/projectStore";
import type { Id, Viewport } from "../types";

export const VIEWPORT_STORE_DELAY_MS = 1000;

interface WaitingStore {
  timer: ReturnType<typeof setTimeout>;
  projectId: Id;
  next: Viewport;
}

/**
 * Stores a project's view once changes have stopped for a second. The project is the one that was
 * current when the change was made, even if another is current by the time the timer fires. Before
 * the program ends a waiting view is stored at once.
 */
export function useDebouncedViewportStore(
  lastStoredView: RefObject<Map<Id, Viewport>>,
): (projectId: Id, next: Viewport) => void {
  const waiting = useRef<WaitingStore | null>(null);
  const onItsWay = useRef<Promise<void>>(Promise.resolve());

  const store = useCallback(
    (projectId: Id, next: Viewport) => {
      lastStoredView.current.set(projectId, next);
      onItsWay.current = useProjectStore
        .getState()
        .updateViewport(projectId, next)
        .then(() => console.debug("[viewport] persisted", { projectId }))
        .catch((failure) => console.error("[viewport] persist failed", failure));
      return onItsWay.current;
    },
    [lastStoredView],
  );

  useEffect(() => {
    const unregister = registerPendingSaves(() => {
      const view = waiting.current;
      if (!view) return onItsWay.current;
      clearTimeout(view.timer);
      waiting.current = null;
      return store(view.projectId, view.next);
    });
    return () => {
      unregister();
      if (waiting.current) clearTimeout(waiting.current.timer);
    };
  }, [store]);

  return useCallback(
    (projectId: Id, next: Viewport) => {
      console.debug("[viewport] persist requested", { projectId, next });
      if (waiting.current) clearTimeout(waiting.current.timer);
      const timer = setTimeout(() => {
        waiting.current = null;
        void store(projectId, next);
      }, VIEWPORT_STORE_DELAY_MS);
      waiting.current = { timer, projectId, next };
    },
    [store],
  );
}
