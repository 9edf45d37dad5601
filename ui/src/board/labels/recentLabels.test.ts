import { describe, expect, it } from "vitest";
import {
  RECENT_LABELS_KEY,
  readRecentLabels,
  withRecentLabel,
  writeRecentLabels,
} from "./recentLabels";
import { labelChoices, pickerPlacement, PRESET_LABELS } from "./labelPicker";

function memoryStorage(value: string | null) {
  const data = new Map<string, string>();
  if (value !== null) data.set(RECENT_LABELS_KEY, value);
  return {
    data,
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, v: string) => void data.set(key, v),
  };
}

describe("recent labels", () => {
  it.each([
    ["missing", null, []],
    ["not JSON", "{oops", []],
    ["not an array", '{"a":1}', []],
    ["mixed entries keep the strings", '["a", 3, "b", null]', ["a", "b"]],
  ])("reads %s storage", (_name, stored, expected) => {
    expect(readRecentLabels(memoryStorage(stored))).toEqual(expected);
  });

  it("trims, moves a repeat to the front and keeps ten", () => {
    const ten = Array.from({ length: 10 }, (_, i) => `L${i}`);
    expect(withRecentLabel(ten, "  L5 ")).toEqual(["L5", "L0", "L1", "L2", "L3", "L4", "L6", "L7", "L8", "L9"]);
    expect(withRecentLabel(ten, "new")).toEqual(["new", ...ten.slice(0, 9)]);
    expect(withRecentLabel(ten, "   ")).toEqual(ten);
  });

  it("writes JSON and ignores a refused write", () => {
    const storage = memoryStorage(null);
    writeRecentLabels(storage, ["Related to", "custom"]);
    expect(storage.data.get(RECENT_LABELS_KEY)).toBe('["Related to","custom"]');
    const refusing = {
      setItem: () => {
        throw new Error("quota");
      },
    };
    expect(() => writeRecentLabels(refusing, ["x"])).not.toThrow();
  });
});

describe("label picker", () => {
  it("offers the presets, then at most four recent labels", () => {
    expect(labelChoices(["custom", "Related to"])).toEqual([...PRESET_LABELS, "custom"]);
    expect(labelChoices(["a", "", "b", "c", "d", "e"])).toEqual([...PRESET_LABELS, "a", "b", "c", "d"]);
  });

  const picker = { width: 190, height: 330 };
  it.each([
    ["fits where it was opened", 20, 30, { width: 600, height: 400 }, { left: 20, top: 30 }],
    ["moved up and left in the corner", 590, 390, { width: 600, height: 400 }, { left: 402, top: 62 }],
    ["moved up near the bottom, by its own height", 100, 300, { width: 600, height: 400 }, { left: 100, top: 62 }],
    ["at the top-left margin in a board smaller than it", 50, 50, { width: 100, height: 100 }, { left: 8, top: 8 }],
  ])("is %s", (_name, x, y, board, expected) => {
    expect(pickerPlacement(x, y, picker, board)).toEqual(expected);
  });
});
