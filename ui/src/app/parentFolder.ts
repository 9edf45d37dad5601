/** The folder part of a path: before its last backslash when it has one, else before its last "/". */
export function parentFolderOf(path: string): string {
  const separator = path.includes("\\") ? "\\" : "/";
  const cut = path.lastIndexOf(separator);
  return cut < 0 ? "" : path.slice(0, cut);
}
