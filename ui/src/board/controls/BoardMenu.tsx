import { type ReactNode, type SyntheticEvent, useEffect, useRef } from "react";
import { joinClasses } from "../../kit";
import { menuPlacement } from "./boardMenuState";
import { useKeptInside } from "./useKeptInside";

/** Keeps presses, double clicks and right-clicks on a page control away from the board under it. */
export const keepFromBoard = {
  onMouseDown: (event: SyntheticEvent) => event.stopPropagation(),
  onDoubleClick: (event: SyntheticEvent) => event.stopPropagation(),
  onContextMenu: (event: SyntheticEvent) => {
    event.stopPropagation();
    event.preventDefault();
  },
};

interface BoardMenuProps {
  x: number;
  y: number;
  label: string;
  /** Closes the menu; Escape does so as well. */
  onClose(): void;
  children: ReactNode;
}

/** A context menu's box over the board, its top-left corner at (x, y) inside the board's container. */
export function BoardMenu({ x, y, label, onClose, children }: BoardMenuProps) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", closeOnEscape);
    return () => window.removeEventListener("keydown", closeOnEscape);
  }, [onClose]);
  // Near the container's edges the menu moves in, so that none of its items is cut off.
  useKeptInside(box, (menu, container) => menuPlacement(x, y, menu, container));
  return (
    <div
      ref={box}
      role="menu"
      aria-label={label}
      data-testid="board-context-menu"
      className="absolute z-40 min-w-[180px] rounded-md border border-[#e2e8f0] bg-white py-1 text-sm text-[#1e293b] shadow-xl"
      style={{ left: x, top: y }}
      {...keepFromBoard}
    >
      {children}
    </div>
  );
}

export function BoardMenuItem({
  children,
  destructive = false,
  onSelect,
}: {
  children: ReactNode;
  destructive?: boolean;
  onSelect(): void;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      className={joinClasses(
        "block w-full px-3 py-2 text-left",
        destructive ? "text-[#dc2626] hover:bg-[#fef2f2]" : "hover:bg-[#f1f5f9]",
      )}
      onClick={onSelect}
    >
      {children}
    </button>
  );
}

export function BoardMenuDivider() {
  return <div role="separator" className="my-1 h-px bg-[#e2e8f0]" />;
}
