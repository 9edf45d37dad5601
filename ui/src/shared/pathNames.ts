// Names within the paths the host hands over.

/** The name after the last "/" ("\" is an ordinary character in names here). */
export function lastComponent(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}
