// The host's export files: files with no name, held by the host, that an export fills piece by
// piece, and a save that puts one's bytes under the path chosen in the save dialog only once whole.
import { invoke } from "../bridge";

export interface StagedFiles {
  /** a new empty file; answers its id */
  open(): Promise<number>;
  /** appends the bytes `base64` encodes; answers the file's size */
  append(id: number, base64: string): Promise<number>;
  /** appends all bytes of file `from`, or their Base64 text; answers the file's size */
  appendFile(id: number, from: number, encoding?: "base64"): Promise<number>;
  /** writes the file's bytes to `path`, which takes them only once whole */
  save(id: number, path: string): Promise<unknown>;
  discard(id: number): Promise<unknown>;
}

export const hostStagedFiles: StagedFiles = {
  open: () => invoke<number>("plugin:export_file|open", {}),
  append: (id, base64) => invoke<number>("plugin:export_file|append", { id, base64 }),
  appendFile: (id, from, encoding) =>
    invoke<number>("plugin:export_file|append_file", { id, from, ...(encoding ? { encoding } : {}) }),
  save: (id, path) => invoke<null>("plugin:export_file|save", { id, path }),
  discard: (id) => invoke<null>("plugin:export_file|discard", { id }),
};
