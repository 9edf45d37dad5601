import { describe, expect, it } from "vitest";
import { EXPORT_FAILED, failureAlert, IMPORT_FAILED } from "./failureAlert";

describe("failureAlert", () => {
  it.each([
    ["the host's message", "failed to write /media/ro/Board.png: Read-only file system", `${EXPORT_FAILED}\nfailed to write /media/ro/Board.png: Read-only file system`],
    ["an error's message", new Error("No export file 3"), `${EXPORT_FAILED}\nNo export file 3`],
    ["a record with a message", { message: "The export is too large" }, `${EXPORT_FAILED}\nThe export is too large`],
    ["a reason of several lines, kept whole", "first\nsecond", `${EXPORT_FAILED}\nfirst\nsecond`],
    ["white space around the reason", "  Disk full \n", `${EXPORT_FAILED}\nDisk full`],
    ["an empty reason", "", EXPORT_FAILED],
    ["an error with no message", new Error(""), EXPORT_FAILED],
    ["nothing", undefined, EXPORT_FAILED],
    ["null", null, EXPORT_FAILED],
  ])("%s", (_, failure, alert) => {
    expect(failureAlert(EXPORT_FAILED, failure)).toBe(alert);
  });

  it("puts the import's reason below its own sentence", () => {
    expect(failureAlert(IMPORT_FAILED, "Invalid project export")).toBe(
      "Import failed. Please check the file and try again.\nInvalid project export",
    );
  });
});
