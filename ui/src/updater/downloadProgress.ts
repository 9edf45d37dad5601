// The download counters of a manual update and the status line under the "Check for updates" button.

/** A message of the updater's download channel. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

export type UpdateStatus = "idle" | "checking" | "upToDate" | "downloading" | "updated" | "error";

export interface DownloadCounters {
  contentLength: number | null;
  received: number;
  /** 0-100, or null until a content length above 0 is known. */
  percent: number | null;
}

export const NO_DOWNLOAD: DownloadCounters = { contentLength: null, received: 0, percent: null };

export function countDownloadEvent(counters: DownloadCounters, message: DownloadEvent): DownloadCounters {
  switch (message.event) {
    case "Started":
      return { ...counters, contentLength: message.data?.contentLength ?? null };
    case "Progress": {
      const received = counters.received + message.data.chunkLength;
      const length = counters.contentLength;
      return {
        ...counters,
        received,
        percent: length != null && length > 0 ? (received * 100) / length : counters.percent,
      };
    }
    default:
      return counters;
  }
}

/** The line under the button; empty when it shows nothing. */
export function updateStatusLine(status: UpdateStatus, percent: number | null, error: string | null): string {
  switch (status) {
    case "downloading":
      return percent == null ? "" : `Downloading… ${Math.round(percent)}%`;
    case "upToDate":
      return "You’re up to date.";
    case "updated":
      return "Update installed. Restarting…";
    case "error":
      return error == null ? "" : `Update failed: ${error}`;
    default:
      return "";
  }
}
