import { PanelLeftOpen, PanelRightOpen } from "lucide-react";
import { joinClasses } from "../kit";

/** The small button that brings a folded side panel back. */
export function FloatingExpandButton({ side, onClick }: { side: "left" | "right"; onClick(): void }) {
  const left = side === "left";
  return (
    <button
      type="button"
      aria-label={left ? "Expand project sidebar" : "Expand inspector"}
      onClick={onClick}
      className={joinClasses(
        "absolute top-16 z-30 rounded-lg border border-white/10 bg-white/10 p-2 text-[#f1f5f9] shadow-lg backdrop-blur hover:bg-white/20",
        // On the light palette the glass needs a tint to be seen.
        "bg-slate-700/60 hover:bg-slate-700/80 dark:bg-white/10 dark:hover:bg-white/20",
        left ? "left-2" : "right-2",
      )}
    >
      {left ? <PanelLeftOpen size={16} /> : <PanelRightOpen size={16} />}
    </button>
  );
}
