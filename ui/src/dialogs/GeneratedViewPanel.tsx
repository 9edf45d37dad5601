import { type ReactNode, useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { Button, joinClasses } from "../kit";

export type ViewDirection = "right" | "left" | "down" | "up";

export const DIRECTION_LABELS: Record<ViewDirection, string> = {
  right: "Right →",
  left: "Left ←",
  down: "Down ↓",
  up: "Up ↑",
};

export interface GeneratedViewPanelProps {
  title: string;
  subtitle: string;
  confirmText: string;
  /** The direction buttons, in the order they are shown. */
  directions: readonly ViewDirection[];
  direction: ViewDirection;
  onDirectionChange(direction: ViewDirection): void;
  onCancel(): void;
  /** A press outside the panel. */
  onDismiss(): void;
  onConfirm(): void;
  children?: ReactNode;
}

/** The panel of the timeline and tree dialogs: above the whole page, without a backdrop. */
export function GeneratedViewPanel(props: GeneratedViewPanelProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const dismiss = useRef(props.onDismiss);
  dismiss.current = props.onDismiss;

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (event.target instanceof globalThis.Node && panelRef.current?.contains(event.target)) return;
      dismiss.current();
    };
    window.addEventListener("mousedown", onPress, true);
    panelRef.current?.focus();
    return () => window.removeEventListener("mousedown", onPress, true);
  }, []);

  return createPortal(
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-transparent">
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="false"
        aria-label={props.title}
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key === "Escape") props.onCancel();
        }}
        className={joinClasses(
          "w-[420px] max-w-[90vw] rounded-2xl border border-[var(--border-color)] bg-[var(--bg-primary)] p-6",
          "text-[var(--text-primary)] shadow-[0_30px_80px_rgba(17,24,39,0.12)] outline-none",
          "dark:border-white/10 dark:bg-[#0c1224]/95 dark:shadow-[0_20px_60px_rgba(0,0,0,0.3)]",
        )}
      >
        <h2 className="text-lg font-semibold dark:text-white">{props.title}</h2>
        <p className="mt-1 text-sm text-[var(--text-secondary)] dark:text-[#94a3b8]">{props.subtitle}</p>
        <div className="mt-5 flex flex-col gap-4">
          {props.children}
          <div className="flex flex-col gap-2">
            <span className="text-sm font-medium">Direction</span>
            <div className="grid grid-cols-2 gap-2">
              {props.directions.map((direction) => {
                const chosen = direction === props.direction;
                return (
                  <button
                    key={direction}
                    type="button"
                    aria-pressed={chosen}
                    onClick={() => props.onDirectionChange(direction)}
                    className={joinClasses(
                      "h-10 rounded-lg border text-sm transition-colors",
                      chosen
                        ? "border-(--accent-primary) bg-(--accent-primary)/10"
                        : "border-[var(--border-color)] hover:border-(--accent-primary) dark:border-white/10",
                    )}
                  >
                    {DIRECTION_LABELS[direction]}
                  </button>
                );
              })}
            </div>
          </div>
        </div>
        <div className="mt-6 flex justify-end gap-2">
          <Button variant="outline" onClick={props.onCancel}>
            Cancel
          </Button>
          <Button onClick={props.onConfirm}>{props.confirmText}</Button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
