import { describe, expect, it } from "vitest";
import { SCENE_STEP_AREA, sceneSteps } from "./sceneGrowth";

// A board 4,096 units wide (4,296 with the margins): steps of 122 units.
const wide = { left: 0, width: 4096 };
const step = SCENE_STEP_AREA / (4096 + 200);

describe("sceneSteps", () => {
  it.each([
    // [what, shownBottom, expected reaches (top of each area: 900)]
    ["entering the export shows nothing first, then grows a step at a time", null, [900, 900 + step, 900 + 2 * step, 900 + 3 * step, 1300]],
    ["the next stretch keeps what is shown and grows from there", 1100, [1100, 1100 + step, 1300]],
    ["a scene reaching above the stretch's margin is cut back to it", 700, [900, 900 + step, 900 + 2 * step, 900 + 3 * step, 1300]],
    ["a scene already over the whole stretch is shown as it is", 1300, [1300]],
    ["a scene reaching further down is cut to the stretch", 2000, [1300]],
  ])("%s", (_what, shownBottom, reaches) => {
    const areas = sceneSteps({ ...wide, top: 1000, bottom: 1200 }, 100, shownBottom);
    expect(areas.map((area) => area.top + area.height)).toEqual(reaches);
    for (const area of areas) expect(area).toMatchObject({ left: -100, top: 900, width: 4296 });
  });

  it("on a narrow board puts the whole stretch into the scene at once", () => {
    const areas = sceneSteps({ left: 0, width: 300, top: 0, bottom: 400 }, 100, 100);
    expect(areas).toEqual([
      { left: -100, top: -100, width: 500, height: 200 },
      { left: -100, top: -100, width: 500, height: 600 },
    ]);
  });
});
