import { useCallback, useState } from "react";
import { invoke } from "../bridge";
import type { Node } from "../types";
import { isMissingPathFailure } from "./openerFailure";
import { parentFolderOf } from "./parentFolder";

export const openPath = (path: string) => invoke<null>("plugin:opener|open_path", { path });
export const revealPath = (path: string) => invoke<null>("plugin:opener|reveal_item_in_dir", { paths: [path] });

/**
 * Opening a card's file, showing it in its folder, and the "File Not Found" dialog, which shows only
 * when the file is really missing; any other failure of the opener is told with its reason.
 */
export function useFileOpener() {
  const [missingNode, setMissingNode] = useState<Node | null>(null);

  // A missing card opens the dialog at once; otherwise `run` asks the opener, and a failure is logged
  // under `logLabel` and told as the dialog (path gone) or an alert with the opener's reason.
  const askOpener = useCallback((node: Node, run: (path: string) => Promise<null>, logLabel: string) => {
    if (node.missing) {
      setMissingNode(node);
      return;
    }
    run(node.filePath).catch((failure: string) => {
      console.error(logLabel, failure);
      if (isMissingPathFailure(failure)) setMissingNode(node);
      else window.alert(failure);
    });
  }, []);

  const openNode = useCallback(
    (node: Node) => {
      console.log("[app] open node", node);
      askOpener(node, openPath, "[app] open failed");
    },
    [askOpener],
  );

  const revealNode = useCallback((node: Node) => askOpener(node, revealPath, "[app] reveal failed"), [askOpener]);

  const openLastKnownFolder = useCallback((node: Node) => {
    setMissingNode(null);
    const folder = parentFolderOf(node.filePath);
    if (folder === "") return;
    openPath(folder).catch((failure) => {
      console.error("[app] failed to open parent dir", failure);
      window.alert("Unable to open folder");
    });
  }, []);

  return { missingNode, setMissingNode, openNode, revealNode, openLastKnownFolder };
}
