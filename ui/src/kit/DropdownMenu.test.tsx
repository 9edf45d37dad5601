import { cleanup, render, screen } from "@testing-library/react";
import { compile } from "tailwindcss";
import { afterEach, describe, expect, it } from "vitest";
import {
  DropdownMenu,
  DropdownMenuCheckboxItem,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from "./DropdownMenu";

afterEach(cleanup);

// Vitest hands CSS imports to tests as empty text, so the style sheets are read from disk (the tests
// run under Node).
const { readFileSync } = (
  globalThis as unknown as {
    process: { getBuiltinModule(id: "node:fs"): { readFileSync(path: string, encoding: "utf8"): string } };
  }
).process.getBuiltinModule("node:fs");
const readBesideThis = (relative: string) =>
  readFileSync(decodeURIComponent(new URL(relative, import.meta.url).pathname), "utf8");
const appCss = readBesideThis("../index.css");
const tailwindCss = readBesideThis("../../node_modules/tailwindcss/index.css");

/** The page's style sheet, compiled for these classes only. */
async function compiledCss(classes: string[]): Promise<string> {
  const compiler = await compile(appCss, {
    loadStylesheet: async (id, base) => {
      if (id !== "tailwindcss") throw new Error(`unexpected style sheet ${id}`);
      return { path: id, base, content: tailwindCss };
    },
  });
  return compiler.build(classes);
}

/** The corner radius, in pixels, that the page's style sheet gives an element with these classes. */
async function cornerRadiusPx(classes: string[]): Promise<number> {
  const css = await compiledCss(classes);
  // Rules of these classes that set the radius, e.g. ".rounded-xs { border-radius: var(--radius-xs); }".
  const radii = [...css.matchAll(/\.([\w-]+) \{\s*border-radius: ([^;]+);/g)]
    .filter((match) => classes.includes(match[1]))
    .map((match) => match[2].trim());
  expect(radii).toHaveLength(1);
  const value = radii[0].replace(/^var\((--[\w-]+)\)$/, (_all, name: string) => {
    const declared = new RegExp(`${name}:\\s*([^;}]+)`).exec(css);
    return declared ? declared[1].trim() : _all;
  });
  const length = /^([\d.]+)(rem|px)$/.exec(value);
  if (!length) throw new Error(`unexpected radius ${value}`);
  return Number(length[1]) * (length[2] === "rem" ? 16 : 1);
}

describe("dropdown menu items", () => {
  it("are rounded 2 pixels, every kind of item", async () => {
    render(
      <DropdownMenu open>
        <DropdownMenuTrigger>Open</DropdownMenuTrigger>
        <DropdownMenuContent>
          <DropdownMenuItem>Plain</DropdownMenuItem>
          <DropdownMenuCheckboxItem checked>Check</DropdownMenuCheckboxItem>
          <DropdownMenuRadioGroup value="a">
            <DropdownMenuRadioItem value="a">Radio</DropdownMenuRadioItem>
          </DropdownMenuRadioGroup>
          <DropdownMenuSub>
            <DropdownMenuSubTrigger>More</DropdownMenuSubTrigger>
          </DropdownMenuSub>
        </DropdownMenuContent>
      </DropdownMenu>,
    );
    for (const name of ["Plain", "Check", "Radio", "More"]) {
      const item = screen.getByText(name).closest("[role^=menuitem]") as HTMLElement;
      expect(await cornerRadiusPx([...item.classList]), name).toBe(2);
    }
  });
});

describe("dropdown menu colours", () => {
  it("take the focused item and the separators from the theme's tokens in both palettes", async () => {
    render(
      <DropdownMenu open>
        <DropdownMenuTrigger>Open</DropdownMenuTrigger>
        <DropdownMenuContent>
          <DropdownMenuItem>Plain</DropdownMenuItem>
          <DropdownMenuSeparator data-testid="separator" />
          <DropdownMenuSub>
            <DropdownMenuSubTrigger>More</DropdownMenuSubTrigger>
          </DropdownMenuSub>
        </DropdownMenuContent>
      </DropdownMenu>,
    );
    const classesOf = (element: Element) => [...element.classList];
    const items = ["Plain", "More"].map((name) => screen.getByText(name).closest("[role^=menuitem]")!);
    const itemCss = await compiledCss(items.flatMap(classesOf));
    const separatorCss = await compiledCss(classesOf(screen.getByTestId("separator")));
    // The dark palette sets the tokens themselves; a fixed colour of the dark variant would override them.
    const colours = (css: string) => [...css.matchAll(/background-color: ([^;]+);/g)].map((match) => match[1].trim());
    expect(colours(itemCss)).toContain("var(--bg-tertiary)");
    expect(colours(separatorCss)).toContain("var(--border-color)");
    for (const css of [itemCss, separatorCss]) expect(colours(css).filter((colour) => colour.startsWith("#"))).toEqual([]);
  });
});
