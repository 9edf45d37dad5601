import { describe, expect, it } from "vitest";
import { indentedJson } from "./indentedJson";

describe("indentedJson", () => {
  it("writes JSON data exactly as JSON.stringify(value, null, 2) does", () => {
    const values: unknown[] = [
      null,
      true,
      false,
      0,
      -0,
      1.5,
      -2e-7,
      1e21,
      123456789012,
      "",
      "plain",
      'quote " backslash \\ newline \n tab \t nul \u0000 line sep \u2028',
      "café 日本 😀 lone \ud800 surrogate",
      [],
      {},
      [[]],
      [{}],
      { a: {} , b: [] },
      [1, "two", null, [3, [4, { five: 5 }]], { six: [6] }],
      { version: 1, project: { name: "Case", zoom: 1.25, pan: { x: -3, y: 0 } }, files: [{ path: "a/b.txt", contentBase64: "QUJD" }] },
      { "": "empty key", "key with \"quote\"": 1, "2": "integer-like key", b: 2, a: 1 },
    ];
    for (const value of values) expect(indentedJson(value)).toBe(JSON.stringify(value, null, 2));
  });

  it("leaves out and nulls what has no JSON form, as JSON.stringify does", () => {
    const value = { kept: 1, gone: undefined, fn: () => 1, list: [undefined, () => 2, Symbol("s"), 3] };
    expect(indentedJson(value)).toBe(JSON.stringify(value, null, 2));
    expect(indentedJson({ only: undefined })).toBe("{}");
  });
});
