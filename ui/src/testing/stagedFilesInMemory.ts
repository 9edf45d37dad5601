// The host's export files kept in memory, for tests of exports: what was saved where, byte for byte.
import { concatBytes } from "../export/encoding/pngChunks";
import type { StagedFiles } from "../export/stagedFiles";

const bytesOf = (base64: string) => Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));

export function stagedFilesInMemory() {
  const open = new Map<number, Uint8Array[]>();
  const saved = new Map<string, Uint8Array>();
  let next = 1;
  const file = (id: number) => {
    const parts = open.get(id);
    if (!parts) throw new Error(`No export file ${id}`);
    return parts;
  };
  const size = (id: number) => file(id).reduce((sum, part) => sum + part.length, 0);
  const files: StagedFiles = {
    open: async () => {
      open.set(next, []);
      return next++;
    },
    append: async (id, base64) => {
      file(id).push(bytesOf(base64));
      return size(id);
    },
    appendFile: async (id, from, encoding) => {
      const bytes = concatBytes(file(from));
      // The Base64 text itself, one byte per character.
      file(id).push(encoding === "base64" ? new TextEncoder().encode(btoa(String.fromCharCode(...bytes))) : bytes);
      return size(id);
    },
    save: async (id, path) => {
      saved.set(path, concatBytes(file(id)));
      return null;
    },
    discard: async (id) => {
      open.delete(id);
      return null;
    },
  };
  return { files, saved, open };
}
