// How far the PDF report is, as the busy overlay shows it. The report is written in four steps: the
// cards are laid out into pages, the board image is made ready, the pages are drawn, and the file
// is put together. Drawing takes most of the time, so it fills most of the bar.
import type { BusyProgress } from "../dialogs/BusyOverlay";

export type ReportStep =
  | { step: "layout"; cardsDone: number; cards: number }
  /** how far the board image's preparation is, in units of its own */
  | { step: "image"; done: number; total: number }
  /** `page` (from 1) is the page being drawn */
  | { step: "pages"; page: number; pages: number }
  | { step: "file" };

/** The share of the bar, in thousandths, that each step ends at. */
const LAYOUT_END = 100;
const IMAGE_END = 250;
const PAGES_END = 950;
const WHOLE = 1000;

const count = (value: number) => value.toLocaleString("en-US");

const share = (done: number, all: number) => (all > 0 ? Math.min(done, all) / all : 1);

/** The overlay's progress at `step`. */
export function reportBusyProgress(step: ReportStep): BusyProgress {
  switch (step.step) {
    case "layout":
      return {
        done: Math.floor(LAYOUT_END * share(step.cardsDone, step.cards)),
        total: WHOLE,
        detail: `Laying out cards: ${count(step.cardsDone)} of ${count(step.cards)}`,
      };
    case "image":
      return {
        done: LAYOUT_END + Math.floor((IMAGE_END - LAYOUT_END) * (step.total > 0 ? share(step.done, step.total) : 0)),
        total: WHOLE,
        detail: "Preparing the board image",
      };
    case "pages":
      return {
        done: IMAGE_END + Math.floor((PAGES_END - IMAGE_END) * share(step.page - 1, step.pages)),
        total: WHOLE,
        detail: `Page ${count(step.page)} of ${count(step.pages)}`,
      };
    case "file":
      return { done: PAGES_END, total: WHOLE, detail: "Writing the file" };
  }
}
