// Checks for an update once per launch, after the stored preferences are read and when they allow it.
import { useEffect, useRef } from "react";
import { usePreferencesStore } from "../stores/preferencesStore";
import { runLaunchCheck } from "./launchCheck";
import { updaterService } from "./updaterService";

// Decided once per launch, when the preferences have first finished loading; switching the choice on
// later in the same launch starts no check.
let launchDecided = false;

export function AutoUpdater() {
  const isLoading = usePreferencesStore((s) => s.isLoading);
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (isLoading || launchDecided) return;
    launchDecided = true;
    if (!usePreferencesStore.getState().autoUpdate) return;
    void runLaunchCheck(updaterService, () => mounted.current && usePreferencesStore.getState().autoUpdate);
  }, [isLoading]);

  return null;
}
