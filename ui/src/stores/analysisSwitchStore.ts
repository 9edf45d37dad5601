// The Critical Path and Privilege Shield switches, one pair per project. They live only in memory and
// survive changes of the current project.
import { create } from "zustand";
import type { Id } from "../types";

export interface AnalysisSwitchState {
  critical: ReadonlyMap<Id, boolean>;
  privilege: ReadonlyMap<Id, boolean>;
  toggleCritical(projectId: Id): void;
  togglePrivilege(projectId: Id): void;
}

function flipped(map: ReadonlyMap<Id, boolean>, projectId: Id): Map<Id, boolean> {
  const next = new Map(map);
  next.set(projectId, !map.get(projectId));
  return next;
}

export const useAnalysisSwitchStore = create<AnalysisSwitchState>()((set) => ({
  critical: new Map(),
  privilege: new Map(),
  toggleCritical: (projectId) => set((state) => ({ critical: flipped(state.critical, projectId) })),
  togglePrivilege: (projectId) => set((state) => ({ privilege: flipped(state.privilege, projectId) })),
}));

export const isCriticalOn = (state: AnalysisSwitchState, projectId: Id | null): boolean =>
  projectId != null && state.critical.get(projectId) === true;

export const isPrivilegeOn = (state: AnalysisSwitchState, projectId: Id | null): boolean =>
  projectId != null && state.privilege.get(projectId) === true;
