// The host services that the package import uses besides those of every export: paths, the open
// dialogs and files written inside the project folder.
import { invoke } from "../bridge";

export interface FileFilter {
  name: string;
  extensions: string[];
}

export const PACKAGE_FILTER_NAME = "Quillory Project";

export function joinPath(...paths: string[]): Promise<string> {
  return invoke<string>("plugin:path|join", { paths });
}

/** The open dialog for files or for one folder; what it answers (null when cancelled). */
export function chooseToOpen(options: {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: FileFilter[];
}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}

export function readTextFile(path: string): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path });
}

export function pathExists(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path });
}

/** Makes `path` and its missing ancestors below `folder`, never through a symbolic link there. */
export function makeFoldersWithin(folder: string, path: string): Promise<void> {
  return invoke<void>("plugin:fs|mkdir", { path, options: { recursive: true, within: folder } });
}

/**
 * Writes the bytes that the Base64 text stands for to `path`, whose folders below `folder` exist,
 * never through a symbolic link there. The text crosses to the host as it is, not as a list of bytes.
 */
export function writeBase64Within(folder: string, path: string, base64: string): Promise<void> {
  return invoke<void>("plugin:fs|write_file", { path, base64, options: { within: folder } });
}
