// Names that the project package turns into files and folders, and the name an imported project gets.

// Characters that no file name may hold on every desktop system the package travels to.
const RESERVED = /[\\/:*?"<>|]/g;

export const IMPORTED_PROJECT_NAME = "Imported Project";
export const PACKAGE_EXTENSION = "quillory";

export function replaceReservedCharacters(text: string): string {
  return text.replace(RESERVED, "_");
}

/** The file name the package is offered under: "Case: Smith/Jones" → "Case_ Smith_Jones.quillory". */
export function packageFileName(projectName: string): string {
  const trimmed = projectName.trim();
  return `${trimmed === "" ? "project" : replaceReservedCharacters(trimmed)}.${PACKAGE_EXTENSION}`;
}

/** The cleaned name of an imported project, before it is told apart from the existing ones. */
export function cleanedImportName(name: unknown): string {
  const given = typeof name === "string" && name !== "" ? name : IMPORTED_PROJECT_NAME;
  const cleaned = replaceReservedCharacters(given).trim();
  return cleaned === "" ? IMPORTED_PROJECT_NAME : cleaned;
}

/** `name`, or "name (Imported)", "name (Imported 2)", … : the first that no existing project has. */
export function distinctProjectName(name: string, existing: Iterable<string>): string {
  const taken = new Set(existing);
  if (!taken.has(name)) return name;
  const imported = `${name} (Imported)`;
  if (!taken.has(imported)) return imported;
  for (let number = 2; ; ++number) {
    const candidate = `${name} (Imported ${number})`;
    if (!taken.has(candidate)) return candidate;
  }
}

/**
 * The name of the folder the package's files are restored into, below the folder the user chose.
 * A name that would point at the chosen folder itself or its parent, or would be cut short at a NUL
 * character, must never reach the file system as it is.
 */
export function projectFolderName(projectName: string): string {
  const cleaned = replaceReservedCharacters(projectName).replace(/\0/g, "_");
  return cleaned === "." || cleaned === ".." ? IMPORTED_PROJECT_NAME : cleaned;
}
