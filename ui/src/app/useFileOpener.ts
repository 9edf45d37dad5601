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

  const reportFailure = useCallback((node: Node, failure: string) => {
    if (isMissingPathFailure(failure)) setMissingNode(node);
    else window.alert(failure);
  }, []);

  const openNode = useCallback(
    (node: Node) => {
      console.log("[app] open node", node);
      if (node.missing) {
        setMissingNode(node);
        return;
      }
      openPath(node.filePath).catch((failure: string) => {
        console.error("[app] open failed", failure);
        reportFailure(node, failure);
      });
    },
    [reportFailure],
  );

  const revealNode = useCallback(
    (node: Node) => {
      if (node.missing) {
        setMissingNode(node);
        return;
      }
      revealPath(node.filePath).catch((failure: string) => {
        console.error("[app] reveal failed", failure);
        reportFailure(node, failure);
      });
    },
    [reportFailure],
  );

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
