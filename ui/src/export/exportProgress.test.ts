import { describe, expect, it } from "vitest";
import { progressPercent } from "../dialogs/BusyOverlay";
import { exportBusyProgress, type ExportStep } from "./exportProgress";

const shown = (step: ExportStep, report: boolean) => {
  const progress = exportBusyProgress(step, report);
  return [progressPercent(progress), progress.detail];
};

describe("an export's progress in the busy overlay", () => {
  it.each([
    [{ step: "image", rowsDone: 0, rows: 8000 }, 0, "Preparing the board image"],
    [{ step: "image", rowsDone: 4000, rows: 8000 }, 12, "Preparing the board image"],
    [{ step: "image", rowsDone: 8000, rows: 8000 }, 25, "Preparing the board image"],
    [{ step: "layout", cardsDone: 0, cards: 8582 }, 25, "Laying out cards: 0 of 8,582"],
    [{ step: "layout", cardsDone: 4291, cards: 8582 }, 30, "Laying out cards: 4,291 of 8,582"],
    [{ step: "layout", cardsDone: 0, cards: 0 }, 35, "Laying out cards: 0 of 0"],
    [{ step: "pages", page: 1, pages: 2203 }, 35, "Page 1 of 2,203"],
    [{ step: "pages", page: 2203, pages: 2203 }, 94, "Page 2,203 of 2,203"],
    [{ step: "file" }, 95, "Writing the file"],
  ] as [ExportStep, number, string][])("a report shows %j as %i%% and \"%s\"", (step, percent, detail) => {
    expect(shown(step, true)).toEqual([percent, detail]);
  });

  it.each([
    [{ step: "image", rowsDone: 0, rows: 100 }, 0, "Preparing the board image"],
    [{ step: "image", rowsDone: 50, rows: 100 }, 45, "Preparing the board image"],
    [{ step: "image", rowsDone: 100, rows: 100 }, 90, "Preparing the board image"],
    [{ step: "file" }, 90, "Writing the file"],
  ] as [ExportStep, number, string][])("an image export shows %j as %i%% and \"%s\"", (step, percent, detail) => {
    expect(shown(step, false)).toEqual([percent, detail]);
  });

  it("never goes back while a report runs its steps in order", () => {
    const cards = 37;
    const pages = 13;
    const steps: ExportStep[] = [
      { step: "image", rowsDone: 0, rows: 9 },
      { step: "image", rowsDone: 5, rows: 9 },
      { step: "image", rowsDone: 9, rows: 9 },
      ...Array.from({ length: cards + 1 }, (_, cardsDone): ExportStep => ({ step: "layout", cardsDone, cards })),
      ...Array.from({ length: pages }, (_, index): ExportStep => ({ step: "pages", page: index + 1, pages })),
      { step: "file" },
    ];
    const done = steps.map((step) => exportBusyProgress(step, true).done / exportBusyProgress(step, true).total);
    done.slice(1).forEach((value, index) => expect(value).toBeGreaterThanOrEqual(done[index]));
    expect(done.at(-1)).toBeLessThan(1);
  });
});
