// Folding the side panels away and back.
import { defineAction } from "./action";

export const toggleSidebar = defineAction({
  id: "toggleSidebar",
  label: "Toggle Sidebar",
  keys: ["Mod", "Shift", "S"],
  run: (operations) => operations.toggleSidebar(),
});

export const toggleInspector = defineAction({
  id: "toggleInspector",
  label: "Toggle Inspector",
  keys: ["Mod", "I"],
  run: (operations) => operations.toggleInspector(),
});
