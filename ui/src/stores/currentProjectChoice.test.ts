import { describe, expect, it } from "vitest";
import { aProject } from "../testing/records";
import { chooseCurrentProject, matchProjects } from "./currentProjectChoice";

describe("choice of the current project", () => {
  const listed = [aProject(3), aProject(2), aProject(1)];
  it.each([
    ["preferred and listed wins", 1, listed, 2, 2],
    ["preferred not listed keeps the current", 1, listed, 99, 1],
    ["preferred not listed, current gone: the first", 42, listed, 99, 3],
    ["no preference keeps the current", 2, listed, undefined, 2],
    ["no current: the first (most recent)", null, listed, null, 3],
    ["empty list: none, even with a preference", 1, [], 1, null],
  ])("%s", (_, current, projects, preferred, expected) => {
    expect(chooseCurrentProject(current, projects, preferred)).toBe(expected);
  });
});

describe("project filter", () => {
  const projects = [
    aProject(1, { name: "Alpha Case" }),
    aProject(2, { name: "Beta", description: "the release notes in draft" }),
    aProject(3, { name: "Gamma", notes: "Witness NOTES" }),
  ];
  it.each([
    [null, [1, 2, 3]],
    ["", [1, 2, 3]],
    ["   ", [1, 2, 3]],
    ["Notes", [2, 3]],
    ["alpha", [1]],
    [" case", [1]],
    ["zeta", []],
  ])("query %j keeps %j", (query, ids) => {
    expect(matchProjects(projects, query).map((p) => p.id)).toEqual(ids);
  });
});
