/** Runs a preference setter from a control: the control keeps its new value; a failed write is logged. */
export function keepPreference(write: Promise<void>): void {
  write.catch((failure) => console.error("[app] failed to store a preference", failure));
}
