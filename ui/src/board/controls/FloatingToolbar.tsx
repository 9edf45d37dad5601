import { ArrowLeftRight, ArrowRight, Maximize2, Redo2, Undo2, ZoomIn, ZoomOut, type LucideIcon } from "lucide-react";
import { keyCapText } from "../../actions/keyHints";
import { getAction, runAction } from "../../actions/registry";
import { joinClasses, Tooltip, TooltipContent, TooltipTrigger } from "../../kit";
import { useUndoStore } from "../../stores/undoStore";
import { keepFromBoard } from "./BoardMenu";

interface ToolButtonProps {
  tooltip: string;
  icon: LucideIcon;
  className: string;
  disabled?: boolean;
  pressed?: boolean;
  onClick(): void;
}

function ToolButton({ tooltip, icon: Icon, className, disabled, pressed, onClick }: ToolButtonProps) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          aria-label={tooltip}
          aria-pressed={pressed}
          disabled={disabled}
          onClick={onClick}
          className={joinClasses("rounded p-1.5 transition-colors", className)}
        >
          <Icon size={18} />
        </button>
      </TooltipTrigger>
      <TooltipContent side="left">{tooltip}</TooltipContent>
    </Tooltip>
  );
}

/** "Undo (Ctrl+Z)": the action's label and its keys as this platform names them. */
function tooltipOf(id: string, label: string): string {
  const keys = getAction(id)?.keys;
  return keys ? `${label} (${keys.map((key) => keyCapText(key, false)).join("+")})` : label;
}

const Divider = () => <div role="separator" className="my-1 h-px bg-[#e2e8f0]" />;

const PLAIN = "text-[#334155] hover:bg-[#f1f5f9]";
const DISABLED = "text-[#cbd5e1] cursor-not-allowed";
const CURRENT_MODE = "bg-cyan-100 text-cyan-700";
const OTHER_MODE = "text-[#64748b] hover:bg-[#f1f5f9]";

interface FloatingToolbarProps {
  twoWay: boolean;
  onDirectionChange(twoWay: boolean): void;
}

/** The column at the board's right edge: the direction of new arrows, undo and redo, zoom. */
export function FloatingToolbar({ twoWay, onDirectionChange }: FloatingToolbarProps) {
  const canUndo = useUndoStore((state) => state.canUndo);
  const canRedo = useUndoStore((state) => state.canRedo);
  return (
    <div
      role="toolbar"
      aria-label="Board tools"
      aria-orientation="vertical"
      className="absolute top-1/2 right-6 z-30 flex -translate-y-1/2 flex-col gap-1 rounded-lg border border-[#e2e8f0] bg-white p-1.5 shadow-lg"
      {...keepFromBoard}
    >
      <ToolButton
        tooltip="Unidirectional"
        icon={ArrowRight}
        pressed={!twoWay}
        className={twoWay ? OTHER_MODE : CURRENT_MODE}
        onClick={() => onDirectionChange(false)}
      />
      <ToolButton
        tooltip="Bidirectional"
        icon={ArrowLeftRight}
        pressed={twoWay}
        className={twoWay ? CURRENT_MODE : OTHER_MODE}
        onClick={() => onDirectionChange(true)}
      />
      <Divider />
      <ToolButton
        tooltip={tooltipOf("undo", "Undo")}
        icon={Undo2}
        disabled={!canUndo}
        className={canUndo ? PLAIN : DISABLED}
        onClick={() => runAction("undo")}
      />
      <ToolButton
        tooltip={tooltipOf("redo", "Redo")}
        icon={Redo2}
        disabled={!canRedo}
        className={canRedo ? PLAIN : DISABLED}
        onClick={() => runAction("redo")}
      />
      <Divider />
      <ToolButton tooltip={tooltipOf("zoomOut", "Zoom Out")} icon={ZoomOut} className={PLAIN} onClick={() => runAction("zoomOut")} />
      <ToolButton tooltip={tooltipOf("zoomIn", "Zoom In")} icon={ZoomIn} className={PLAIN} onClick={() => runAction("zoomIn")} />
      <ToolButton tooltip={tooltipOf("zoomFit", "Zoom to Fit")} icon={Maximize2} className={PLAIN} onClick={() => runAction("zoomFit")} />
    </div>
  );
}
