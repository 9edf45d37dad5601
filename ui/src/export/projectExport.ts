// Saving the current project as a package: the native side assembles it, the user picks the file.
import { invoke } from "../bridge";
import type { Id } from "../types";
import { askSavePath, downloadPath, writeTextFile } from "./exportFiles";
import { PACKAGE_FILTER_NAME } from "./hostFiles";
import { indentedJson } from "./indentedJson";
import { PACKAGE_EXTENSION, packageFileName } from "./packageNames";

/** What the "Export Project" dialog lets the user leave out. */
export interface ProjectExportOptions {
  includeLabels: boolean;
  includeTags: boolean;
  includeNotes: boolean;
}

export const DEFAULT_EXPORT_OPTIONS: ProjectExportOptions = { includeLabels: true, includeTags: true, includeNotes: true };

/** Builds the package, asks where to save it and writes it; false when the user cancelled. */
export async function exportProjectPackage(
  project: { id: Id; name: string },
  options: ProjectExportOptions,
): Promise<boolean> {
  const bundle = await invoke<unknown>("export_project_bundle", { projectId: project.id, ...options });
  const defaultPath = await downloadPath(packageFileName(project.name));
  const chosen = await askSavePath(defaultPath, PACKAGE_FILTER_NAME, PACKAGE_EXTENSION);
  if (!chosen) return false;
  await writeTextFile(chosen, indentedJson(bundle));
  return true;
}
