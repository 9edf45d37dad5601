// The "Check for updates" button: check, download with progress, install, restart.
import { useCallback, useState } from "react";
import { failureText } from "../bridge";
import { type DownloadCounters, NO_DOWNLOAD, type UpdateStatus, countDownloadEvent } from "./downloadProgress";
import { type UpdaterService, updaterService } from "./updaterService";

export interface ManualUpdate {
  status: UpdateStatus;
  error: string | null;
  counters: DownloadCounters;
  checkNow(): Promise<void>;
}

export function useManualUpdate(service: UpdaterService = updaterService): ManualUpdate {
  const [status, setStatus] = useState<UpdateStatus>("idle");
  const [error, setError] = useState<string | null>(null);
  const [counters, setCounters] = useState<DownloadCounters>(NO_DOWNLOAD);

  const checkNow = useCallback(async () => {
    setStatus("checking");
    setError(null);
    setCounters(NO_DOWNLOAD);
    try {
      const update = await service.check();
      if (!update?.available) {
        setStatus("upToDate");
        return;
      }
      setStatus("downloading");
      await service.downloadAndInstall(update, (message) => setCounters((now) => countDownloadEvent(now, message)));
      setStatus("updated");
      await service.restart();
    } catch (failure) {
      console.error("[update] manual update failed", failure);
      setError(failureText(failure));
      setStatus("error");
    }
  }, [service]);

  return { status, error, counters, checkNow };
}
