import { useEffect, useRef, useState } from "react";
import { labelChoices, pickerPlacement } from "./labelPicker";
import { useKeptInside } from "../controls/useKeptInside";

export interface LabelPickerState {
  relationshipId: number;
  x: number;
  y: number;
  text: string;
}

interface LabelPickerProps {
  picker: LabelPickerState;
  recentLabels: string[];
  onChoose(label: string): void;
  onClose(): void;
}

/** The small box that sets an arrow's label: presets, recent labels and a custom text. */
export function LabelPicker({ picker, recentLabels, onChoose, onClose }: LabelPickerProps) {
  const [text, setText] = useState(picker.text);
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  // Placed by its measured size, so that its buttons are never cut off at the board's edges.
  useKeptInside(box, (size, board) => pickerPlacement(picker.x, picker.y, size, board));

  useEffect(() => field.current?.focus(), []);

  // A press anywhere outside closes the picker, noticed before any other handler of the page.
  useEffect(() => {
    const outside = (event: PointerEvent | MouseEvent) => {
      if (box.current && event.target instanceof globalThis.Node && box.current.contains(event.target)) return;
      onClose();
    };
    window.addEventListener("pointerdown", outside, true);
    return () => window.removeEventListener("pointerdown", outside, true);
  }, [onClose]);

  const save = () => {
    const trimmed = text.trim();
    if (trimmed !== "") onChoose(trimmed);
    onClose();
  };

  return (
    <div
      ref={box}
      data-testid="label-picker"
      className="absolute z-50 min-w-[180px] rounded-md border border-[#e2e8f0] bg-white p-2 text-sm shadow-lg"
      style={{ left: picker.x, top: picker.y }}
      onPointerDown={(e) => e.stopPropagation()}
      onMouseDown={(e) => e.stopPropagation()}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onContextMenu={(e) => e.stopPropagation()}
    >
      {labelChoices(recentLabels).map((label) => (
        <button
          key={label}
          type="button"
          className="block w-full rounded px-2 py-1 text-left text-[#1e293b] hover:bg-[#f1f5f9]"
          onClick={() => {
            onChoose(label);
            onClose();
          }}
        >
          {label}
        </button>
      ))}
      <div className="my-2 border-t border-[#e2e8f0]" />
      <input
        ref={field}
        className="w-full rounded border border-[#e2e8f0] px-2 py-1 text-sm text-[#0f172a] outline-none"
        placeholder="Custom..."
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === "Enter") save();
          else if (e.key === "Escape") onClose();
        }}
      />
      <div className="mt-2 flex justify-end gap-2">
        <button
          type="button"
          className="rounded px-2 py-1 text-xs text-[#475569] hover:bg-[#f1f5f9]"
          onClick={onClose}
        >
          Cancel
        </button>
        <button
          type="button"
          className="rounded bg-[#38bdf8]/80 px-2 py-1 text-xs text-white hover:bg-[#38bdf8]"
          onClick={save}
        >
          Save
        </button>
      </div>
    </div>
  );
}
