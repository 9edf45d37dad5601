import { beforeEach, describe, expect, it } from "vitest";
import { isCriticalOn, isPrivilegeOn, useAnalysisSwitchStore } from "./analysisSwitchStore";

describe("analysis switches", () => {
  beforeEach(() => useAnalysisSwitchStore.setState({ critical: new Map(), privilege: new Map() }));

  it("keeps one switch pair per project, off until flipped", () => {
    const store = useAnalysisSwitchStore.getState();
    store.toggleCritical(1);
    store.togglePrivilege(2);
    const state = useAnalysisSwitchStore.getState();
    expect([isCriticalOn(state, 1), isPrivilegeOn(state, 1)]).toEqual([true, false]);
    expect([isCriticalOn(state, 2), isPrivilegeOn(state, 2)]).toEqual([false, true]);
    expect(isCriticalOn(state, null)).toBe(false);
    state.toggleCritical(1);
    expect(isCriticalOn(useAnalysisSwitchStore.getState(), 1)).toBe(false);
  });
});
