import { describe, expect, it } from "vitest";
import {
  DEFAULT_PRIVILEGE_TERMS,
  PREFERENCE_DEFAULTS,
  nearestLabelSize,
  readArrowLabelFont,
  readArrowThickness,
  readBoolean,
  readPreferences,
  readPrivilegeTerms,
  uniqueTerms,
} from "./preferenceValues";

describe("reading stored preferences", () => {
  it("gives every default when nothing is stored", () => {
    expect(readPreferences({})).toEqual(PREFERENCE_DEFAULTS);
  });

  it.each([
    ["9", 5],
    ["0.5", 1],
    ["2.5", 2.5],
    ["", 1],
    ["  ", 1],
    [null, 2],
    ["thick", 2],
    ["Infinity", 2],
  ])("arrow_thickness %j reads %j", (text, value) => {
    expect(readArrowThickness(text)).toBe(value);
  });

  it.each([
    ["13", 12],
    ["18", 18],
    ["10", 10],
    ["", 12],
    [null, 12],
    ["big", 12],
  ])("arrow_label_font %j reads %j", (text, value) => {
    expect(readArrowLabelFont(text)).toBe(value);
  });

  it.each([
    ["TRUE", true, false],
    ["true", false, true],
    ["", false, false],
    ["", true, true],
    [null, true, true],
    ["yes", true, false],
  ])("boolean %j with default %j reads %j", (text, fallback, value) => {
    expect(readBoolean(text, fallback)).toBe(value);
  });

  it.each([
    ["Legal, legal ,,Internal", ["Legal", "Internal"]],
    [",,", []],
    ["", DEFAULT_PRIVILEGE_TERMS],
    [null, DEFAULT_PRIVILEGE_TERMS],
    [" work product ,DRAFT,draft", ["work product", "DRAFT"]],
  ])("privilege_terms %j reads %j", (text, terms) => {
    expect(readPrivilegeTerms(text)).toEqual(terms);
  });

  it("takes any stored theme word as it is", () => {
    expect(readPreferences({ theme: "dark" }).theme).toBe("dark");
    expect(readPreferences({ theme: "" }).theme).toBe("light");
  });
});

describe("values written by the setters", () => {
  it.each([
    [13, 12],
    [15, 14],
    [17, 16],
    [30, 18],
    [1, 10],
    [11, 10],
  ])("label size %j becomes %j", (value, size) => {
    expect(nearestLabelSize(value)).toBe(size);
  });

  it("keeps the first of terms equal after lower-casing", () => {
    expect(uniqueTerms(["Counsel", "counsel", "Internal"])).toEqual(["Counsel", "Internal"]);
  });
});
