// The current project's Critical Path and Privilege Shield switches.
import { isCriticalOn, isPrivilegeOn, useAnalysisSwitchStore } from "../stores/analysisSwitchStore";
import { defineAction } from "./action";

export const toggleCritical = defineAction({
  id: "toggleCritical",
  label: "Toggle Critical Path",
  keys: ["Mod", "Alt", "C"],
  checked: (operations) => isCriticalOn(useAnalysisSwitchStore.getState(), operations.getCurrentProjectId()),
  run(operations) {
    const projectId = operations.getCurrentProjectId();
    if (projectId != null) useAnalysisSwitchStore.getState().toggleCritical(projectId);
  },
});

export const togglePrivilege = defineAction({
  id: "togglePrivilege",
  label: "Toggle Privilege Shield",
  keys: ["Mod", "Alt", "P"],
  checked: (operations) => isPrivilegeOn(useAnalysisSwitchStore.getState(), operations.getCurrentProjectId()),
  run(operations) {
    const projectId = operations.getCurrentProjectId();
    if (projectId != null) useAnalysisSwitchStore.getState().togglePrivilege(projectId);
  },
});
