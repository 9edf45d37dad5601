// Selecting every card of the board, and selecting nothing.
import { useNodeStore } from "../stores/nodeStore";
import { defineAction } from "./action";

export const selectAll = defineAction({
  id: "selectAll",
  label: "Select All",
  keys: ["Mod", "A"],
  run(operations) {
    if (operations.getCurrentProjectId() == null) return;
    const ids = useNodeStore.getState().nodes.map((node) => node.id);
    // Selecting every card leaves the inspector's relationship highlight as it is.
    operations.selectNodesKeepingHighlight(ids);
  },
});

export const deselectAll = defineAction({
  id: "deselectAll",
  label: "Deselect All",
  keys: ["Esc"],
  run: (operations) => operations.clearSelection(),
});
