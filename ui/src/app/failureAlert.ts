// The alert of an export or import that failed: the fixed sentence first, then the exact reason on
// a line of its own, so that a read-only folder, a full disk or a damaged file can be told apart.
import { failureText } from "../bridge";

export const EXPORT_FAILED = "Export failed. Please try again.";
export const IMPORT_FAILED = "Import failed. Please check the file and try again.";

/** `sentence`, and below it the reason `failure` carries when it carries one. */
export function failureAlert(sentence: string, failure: unknown): string {
  const reason = failure === undefined || failure === null ? "" : failureText(failure).trim();
  return reason ? `${sentence}\n${reason}` : sentence;
}
