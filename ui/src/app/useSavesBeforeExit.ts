import { useEffect } from "react";
import { listen } from "../bridge";
import { finishPendingSaves } from "../shared/pendingSaves";

/** Sent by the native side when the program is asked to end; it ends once the answer has settled. */
export const BEFORE_EXIT_EVENT = "app://before-exit";

/**
 * When the program is about to end, every save that waits for a pause in the typing (or in the moving
 * of the view) is sent at once, and the program is told when they have been answered.
 */
export function useSavesBeforeExit(): void {
  useEffect(() => {
    const subscription = listen(BEFORE_EXIT_EVENT, () => {
      console.log("[app] finishing saves before exit");
      return finishPendingSaves();
    });
    subscription.catch((failure) => console.error("[app] event subscription failed", failure));
    return () => {
      subscription.then((unlisten) => unlisten()).catch(() => {});
    };
  }, []);
}
