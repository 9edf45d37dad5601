// The host's services an export uses: the Download folder and the save dialog.
import { invoke } from "../bridge";

/** `fileName` in the user's Download folder as the host resolves it; the bare name when there is none. */
export async function downloadPath(fileName: string): Promise<string> {
  const folder = await invoke<string | null>("plugin:path|resolve_directory", { directory: "download" });
  if (!folder) return fileName;
  return invoke<string>("plugin:path|join", { paths: [folder, fileName] });
}

/** The host's save dialog with one filter; the chosen path, or null when cancelled. */
export async function askSavePath(defaultPath: string, filterName: string, extension: string): Promise<string | null> {
  const answer = await invoke<string | null>("plugin:dialog|save", {
    options: { defaultPath, filters: [{ name: filterName, extensions: [extension] }] },
  });
  return answer ? answer : null;
}
