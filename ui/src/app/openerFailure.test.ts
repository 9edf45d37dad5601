import { describe, expect, it } from "vitest";
import { isMissingPathFailure } from "./openerFailure";

describe("isMissingPathFailure", () => {
  it.each([
    ["Path does not exist: /home/ann/case/gone.txt", true],
    ["No application is set to open notes.qq.", false],
    ["Access to /usr/share/doc/bash is not allowed", false],
    ["notes.txt could not be opened: Permission denied", false],
    ["The file Path does not exist: quoted", false],
  ])("%s", (failure, missing) => {
    expect(isMissingPathFailure(failure)).toBe(missing);
  });
});
