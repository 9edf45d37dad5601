// How far an image export or the PDF report is, as the busy overlay shows it. The board image is
// drawn first, band by band; the report then lays its cards out into pages, draws the pages and puts
// the file together; an image export only puts the file together. Drawing the report's pages takes
// most of its time, so it fills most of the bar.
import type { BusyProgress } from "../dialogs/BusyOverlay";

export type ExportStep =
  /** rows of the board image drawn so far */
  | { step: "image"; rowsDone: number; rows: number }
  | { step: "layout"; cardsDone: number; cards: number }
  /** `page` (from 1) is the page being drawn */
  | { step: "pages"; page: number; pages: number }
  | { step: "file" };

/** Where each step ends on the bar, in thousandths. */
interface Bar {
  image: number;
  layout: number;
  pages: number;
}

const REPORT_BAR: Bar = { image: 250, layout: 350, pages: 950 };
/** An image export has no layout and no pages: the image fills the bar up to the file. */
const IMAGE_BAR: Bar = { image: 900, layout: 900, pages: 900 };
const WHOLE = 1000;

const count = (value: number) => value.toLocaleString("en-US");

const share = (done: number, all: number) => (all > 0 ? Math.min(done, all) / all : 1);

/** The overlay's progress at `step` of a report (`report`) or of an image export. */
export function exportBusyProgress(step: ExportStep, report: boolean): BusyProgress {
  const bar = report ? REPORT_BAR : IMAGE_BAR;
  switch (step.step) {
    case "image":
      return { done: Math.floor(bar.image * share(step.rowsDone, step.rows)), total: WHOLE, detail: "Preparing the board image" };
    case "layout":
      return {
        done: bar.image + Math.floor((bar.layout - bar.image) * share(step.cardsDone, step.cards)),
        total: WHOLE,
        detail: `Laying out cards: ${count(step.cardsDone)} of ${count(step.cards)}`,
      };
    case "pages":
      return {
        done: bar.layout + Math.floor((bar.pages - bar.layout) * share(step.page - 1, step.pages)),
        total: WHOLE,
        detail: `Page ${count(step.page)} of ${count(step.pages)}`,
      };
    case "file":
      return { done: bar.pages, total: WHOLE, detail: "Writing the file" };
  }
}
