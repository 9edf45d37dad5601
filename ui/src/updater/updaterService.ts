// The host's updater and process services as the interface uses them.
import { failureText, invoke, listen } from "../bridge";
import type { DownloadEvent } from "./downloadProgress";

/** A newer signed release the host found; `rid` names it in the install call. */
export interface Update {
  rid: number;
  available: boolean;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

export interface UpdaterService {
  check(): Promise<Update | null>;
  /** Downloads, verifies and installs; `onEvent` receives the download channel's messages. */
  downloadAndInstall(update: Update, onEvent?: (message: DownloadEvent) => void): Promise<void>;
  restart(): Promise<void>;
}

export const updaterService: UpdaterService = {
  check: () => invoke<Update | null>("plugin:updater|check"),
  async downloadAndInstall(update, onEvent) {
    const unlisten = onEvent
      ? await listen<DownloadEvent>(`updater://download/${update.rid}`, (message) => onEvent(message.payload))
      : null;
    try {
      await invoke<null>("plugin:updater|download_and_install", { rid: update.rid });
    } finally {
      unlisten?.();
    }
  },
  restart: () => invoke<null>("plugin:process|restart").then(() => undefined),
};

export { failureText };
