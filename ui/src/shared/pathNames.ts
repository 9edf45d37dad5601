// Names within the paths the host hands over.

/** The name after the last "/" ("\" is an ordinary character in names here). */
export function lastComponent(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/**
 * Where `path` lies below the folder `folder`, as "sub/name"; the whole path when it does not lie
 * below it.
 */
export function pathBelow(folder: string, path: string): string {
  const prefix = folder.endsWith("/") ? folder : `${folder}/`;
  return path.startsWith(prefix) && path.length > prefix.length ? path.slice(prefix.length) : path;
}
