import type { Viewport } from "../../types";
import { sameView } from "./viewMath";

/** How many reported views are remembered, and for how long (ms), to recognise the input echoing them. */
const REPORTS_KEPT = 32;
const ECHO_MS = 1000;

/**
 * Views the board has reported lately, which its input may still bring back: the root's copy can lag
 * a frame or more behind a gesture, and such an echo must not pull the board back.
 */
export class ReportedViews {
  private reported: { view: Viewport; at: number }[] = [];

  note(view: Viewport, at: number): void {
    this.reported.push({ view, at });
    if (this.reported.length > REPORTS_KEPT) this.reported.shift();
  }

  /**
   * Whether `input` echoes a view reported within the last second before `now`. An echo forgets the
   * reports up to and including it; any other input forgets them all, as the root has moved on.
   */
  takeEcho(input: Viewport, now: number): boolean {
    const recent = now - ECHO_MS;
    const echo = this.reported.findIndex((reported) => reported.at >= recent && sameView(reported.view, input));
    if (echo >= 0) {
      this.reported.splice(0, echo + 1);
      return true;
    }
    this.reported = [];
    return false;
  }
}
