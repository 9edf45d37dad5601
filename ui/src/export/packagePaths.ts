// Where the files of a package are restored: the common folder of their recorded paths, each
// entry's path below the project folder, and the checks that keep every entry inside that folder.

/**
 * The segments of a recorded path, split at "/" ("\" is an ordinary character in names here); empty
 * segments are dropped.
 */
export function pathSegments(path: string): string[] {
  return path.split("/").filter((segment) => segment !== "");
}

/**
 * The longest run of leading segments that every path shares, at most one segment fewer than the
 * shortest path has, so that no entry's whole path is taken in.
 */
export function commonFolder(paths: readonly (readonly string[])[]): string[] {
  if (paths.length === 0) return [];
  const limit = Math.max(0, Math.min(...paths.map((segments) => segments.length)) - 1);
  const common: string[] = [];
  for (let index = 0; index < limit; ++index) {
    const segment = paths[0][index];
    if (!paths.every((segments) => segments[index] === segment)) break;
    common.push(segment);
  }
  return common;
}

/** The segments of a relative path that keep it below the project folder, or null when one does not. */
export function safeSegments(relativePath: string): string[] | null {
  const segments = relativePath.split("/").filter((segment) => segment !== "");
  if (segments.length === 0) return null;
  const unsafe = segments.some((segment) => segment === ".." || segment === "." || segment.includes("\0"));
  return unsafe ? null : segments;
}

const BASE64_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const OUTSIDE_ALPHABET = /[^A-Za-z0-9+/=]/;

/**
 * Whether `text` is standard Base64 as the native side decodes it: the alphabet of RFC 4648, length a
 * multiple of four, "=" only as the last one or two characters, and no bits set after the last byte.
 */
export function isStrictBase64(text: string): boolean {
  if (text.length % 4 !== 0) return false;
  if (OUTSIDE_ALPHABET.test(text)) return false;
  const firstPad = text.indexOf("=");
  if (firstPad === -1) return true;
  const padding = text.length - firstPad;
  if (padding > 2 || (padding === 2 && text[text.length - 1] !== "=")) return false;
  // The character before the padding carries bits of no byte; they must be zero.
  const last = BASE64_ALPHABET.indexOf(text[firstPad - 1]);
  return padding === 1 ? (last & 0b11) === 0 : (last & 0b1111) === 0;
}
