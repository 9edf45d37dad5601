import { describe, expect, it } from "vitest";
import { progressPercent } from "../dialogs/BusyOverlay";
import { reportBusyProgress, type ReportStep } from "./reportProgress";

const shown = (step: ReportStep) => {
  const progress = reportBusyProgress(step);
  return [progressPercent(progress), progress.detail];
};

describe("the report's progress in the busy overlay", () => {
  it.each([
    [{ step: "layout", cardsDone: 0, cards: 8582 }, 0, "Laying out cards: 0 of 8,582"],
    [{ step: "layout", cardsDone: 4291, cards: 8582 }, 5, "Laying out cards: 4,291 of 8,582"],
    [{ step: "layout", cardsDone: 0, cards: 0 }, 10, "Laying out cards: 0 of 0"],
    [{ step: "image", done: 0, total: 0 }, 10, "Preparing the board image"],
    [{ step: "image", done: 150, total: 300 }, 17, "Preparing the board image"],
    [{ step: "image", done: 300, total: 300 }, 25, "Preparing the board image"],
    [{ step: "pages", page: 1, pages: 2203 }, 25, "Page 1 of 2,203"],
    [{ step: "pages", page: 120, pages: 2203 }, 28, "Page 120 of 2,203"],
    [{ step: "pages", page: 2203, pages: 2203 }, 94, "Page 2,203 of 2,203"],
    [{ step: "file" }, 95, "Writing the file"],
  ] as [ReportStep, number, string][])("shows %j as %i%% and \"%s\"", (step, percent, detail) => {
    expect(shown(step)).toEqual([percent, detail]);
  });

  it("never goes back while a report runs its steps in order", () => {
    const cards = 37;
    const pages = 13;
    const steps: ReportStep[] = [
      ...Array.from({ length: cards + 1 }, (_, cardsDone): ReportStep => ({ step: "layout", cardsDone, cards })),
      { step: "image", done: 0, total: 0 },
      { step: "image", done: 5, total: 9 },
      { step: "image", done: 9, total: 9 },
      ...Array.from({ length: pages }, (_, index): ReportStep => ({ step: "pages", page: index + 1, pages })),
      { step: "file" },
    ];
    const done = steps.map((step) => reportBusyProgress(step).done / reportBusyProgress(step).total);
    done.slice(1).forEach((value, index) => expect(value).toBeGreaterThanOrEqual(done[index]));
    expect(done.at(-1)).toBeLessThan(1);
  });
});
