import { describe, expect, it } from "vitest";
import { fontStackFor, isApplePlatform, resolvePalette } from "./theme";

describe("palette and platform", () => {
  it.each([
    ["system", true, "dark"],
    ["system", false, "light"],
    ["dark", false, "dark"],
    ["light", true, "light"],
    ["sepia", true, "light"],
  ])("theme %s with a dark system %s shows %s", (theme, systemDark, palette) => {
    expect(resolvePalette(theme, systemDark)).toBe(palette);
  });

  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", '"SF Pro Text"', true],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", '"Segoe UI Variable"', false],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", '"Inter"', false],
  ])("%s starts its font stack with %s", (agent, first, apple) => {
    expect(fontStackFor(agent).startsWith(first)).toBe(true);
    expect(isApplePlatform(agent)).toBe(apple);
  });
});
