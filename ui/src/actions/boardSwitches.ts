// The board's switches: snapping while dragging, alignment guides, the grid.
import { defineAction } from "./action";

export const toggleSnap = defineAction({
  id: "toggleSnap",
  label: "Snap to Grid",
  keys: ["Mod", "Alt", "G"],
  checked: (operations) => operations.isSnapToGrid(),
  run: (operations) => operations.toggleSnapToGrid(),
});

export const toggleAlignmentGuides = defineAction({
  id: "toggleAlignmentGuides",
  label: "Alignment Guides",
  keys: ["Mod", "Shift", "G"],
  checked: (operations) => operations.isAlignmentGuides(),
  run: (operations) => operations.toggleAlignmentGuides(),
});

export const toggleGrid = defineAction({
  id: "toggleGrid",
  label: "Toggle Grid",
  keys: ["Mod", "G"],
  checked: (operations) => operations.isGridVisible(),
  run: (operations) => operations.onToggleGrid(),
});
