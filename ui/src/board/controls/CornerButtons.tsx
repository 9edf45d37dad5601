import { keepFromBoard } from "./BoardMenu";

const PILL =
  "pointer-events-auto rounded-full border border-[#e2e8f0] bg-white/90 px-3 py-1.5 text-xs font-medium text-[#334155] shadow-sm hover:bg-white";

interface CornerButtonsProps {
  gridVisible: boolean;
  onToggleGrid(): void;
  onZoomToFit(): void;
}

/** The two pills in the board's top-right corner; the strip between them lets the pointer through. */
export function CornerButtons({ gridVisible, onToggleGrid, onZoomToFit }: CornerButtonsProps) {
  return (
    <div className="pointer-events-none absolute top-4 right-4 z-30 flex gap-2">
      <button type="button" className={PILL} onClick={onToggleGrid} {...keepFromBoard}>
        {gridVisible ? "Hide grid" : "Show grid"}
      </button>
      <button type="button" className={PILL} onClick={onZoomToFit} {...keepFromBoard}>
        Zoom to fit
      </button>
    </div>
  );
}
