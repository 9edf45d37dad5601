// Saving the current project as a package: the user picks the file, the host writes the package there.
import type { Id } from "../types";
import { askSavePath, downloadPath } from "../export/exportFiles";
import { PACKAGE_FILTER_NAME } from "../export/hostFiles";
import { writePackage, type WrittenPackage } from "./hostPackage";
import { PACKAGE_EXTENSION, packageFileName } from "./packageNames";

/** What the "Export Project" dialog lets the user leave out. */
export interface ProjectExportOptions {
  includeLabels: boolean;
  includeTags: boolean;
  includeNotes: boolean;
}

export const DEFAULT_EXPORT_OPTIONS: ProjectExportOptions = { includeLabels: true, includeTags: true, includeNotes: true };

/**
 * Asks where to save the package and has the host write it there; the answer tells what the written
 * package lacks, or is null when the user cancelled.
 */
export async function exportProjectPackage(
  project: { id: Id; name: string },
  options: ProjectExportOptions,
): Promise<WrittenPackage | null> {
  const defaultPath = await downloadPath(packageFileName(project.name));
  const chosen = await askSavePath(defaultPath, PACKAGE_FILTER_NAME, PACKAGE_EXTENSION);
  if (!chosen) return null;
  return writePackage(chosen, project.id, options);
}
