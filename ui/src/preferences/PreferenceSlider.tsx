export interface PreferenceSliderProps {
  label: string;
  min: number;
  max: number;
  step: number;
  value: number;
  onChange(value: number): void;
}

/** A range with its value shown beside it in pixels. */
export function PreferenceSlider({ label, min, max, step, value, onChange }: PreferenceSliderProps) {
  return (
    <div className="flex items-center gap-3">
      <input
        type="range"
        aria-label={label}
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
        className="w-64 accent-[var(--accent-primary)]"
      />
      <span className="w-12 text-sm tabular-nums">{value}px</span>
    </div>
  );
}
