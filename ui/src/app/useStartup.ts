import { useEffect, useRef } from "react";
import { type BridgeEvent, type Unlisten, listen } from "../bridge";
import { useProjectStore } from "../stores/projectStore";
import { usePreferencesStore } from "../stores/preferencesStore";
import { applyPlatformFontStack } from "../stores/theme";
import type { FileDropPayload } from "../types";

export interface StartupHandlers {
  /** A native drop while a project is current. */
  onFileDrop(payload: FileDropPayload): void;
}

function preventDefault(event: Event) {
  event.preventDefault();
}

/**
 * Runs once when the root is first shown: preferences and projects load, the window stops
 * file drags from replacing the page, and the native drag events are followed.
 */
export function useStartup(handlers: StartupHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;

  useEffect(() => {
    void usePreferencesStore.getState().loadPreferences();
    applyPlatformFontStack();
    useProjectStore
      .getState()
      .loadProjects()
      .then(() => console.debug("[projects] initial load complete"))
      .catch((failure) => console.error("[projects] initial load failed", failure));

    window.addEventListener("dragover", preventDefault, true);
    window.addEventListener("drop", preventDefault, true);
    console.debug("[nodes] window prevent drag/drop");

    const subscriptions: Promise<Unlisten>[] = [
      listen<FileDropPayload>("app://file-drop", (event: BridgeEvent<FileDropPayload>) => {
        console.log("[nodes] app file-drop", event.payload);
        if (useProjectStore.getState().currentProjectId == null) return;
        latest.current.onFileDrop(event.payload);
      }),
      listen<FileDropPayload>("app://file-drop-hover", (event) => {
        console.log("[nodes] app file-drop-hover", event.payload);
      }),
      listen("app://file-drop-cancelled", () => {
        console.log("[nodes] app file-drop-cancelled");
      }),
    ];
    for (const subscription of subscriptions) {
      subscription.catch((failure) => console.error("[app] event subscription failed", failure));
    }

    return () => {
      window.removeEventListener("dragover", preventDefault, true);
      window.removeEventListener("drop", preventDefault, true);
      for (const subscription of subscriptions) subscription.then((unlisten) => unlisten()).catch(() => {});
    };
  }, []);
}
