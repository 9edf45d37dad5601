import { defineAction } from "./action";

export const newProject = defineAction({
  id: "newProject",
  label: "New Project",
  keys: ["Mod", "N"],
  run: (operations) => operations.openCreateProject(),
});
