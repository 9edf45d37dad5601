// The host services that the package import uses besides those of every export: the open dialogs.
import { invoke } from "../bridge";

export interface FileFilter {
  name: string;
  extensions: string[];
}

export const PACKAGE_FILTER_NAME = "Quillory Project";

/** The open dialog for files or for one folder; what it answers (null when cancelled). */
export function chooseToOpen(options: {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: FileFilter[];
}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}
