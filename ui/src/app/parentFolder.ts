/** The folder part of a path: before its last "/" ("\" is an ordinary character in names here). */
export function parentFolderOf(path: string): string {
  const cut = path.lastIndexOf("/");
  return cut < 0 ? "" : path.slice(0, cut);
}
