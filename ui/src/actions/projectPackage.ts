// The project package: writing one out, reading one in.
import { defineAction } from "./action";

export const exportProject = defineAction({
  id: "exportProject",
  label: "Export Project",
  keys: ["Mod", "Shift", "E"],
  run: (operations) => operations.openExportProject?.(),
});

export const importProject = defineAction({
  id: "importProject",
  label: "Import Project",
  keys: ["Mod", "Shift", "I"],
  run: (operations) => operations.importProject?.(),
});
