import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { NAMED_IN_NOTICE, PackageFilesNotice, type PackageFilesReport } from "./PackageFilesNotice";

afterEach(cleanup);

const names = (count: number) => Array.from({ length: count }, (_, i) => `card ${i + 1}`);

describe("package files notice", () => {
  it.each<[PackageFilesReport, string, string, string]>([
    [
      { kind: "export", count: 1, names: ["Lost draft"] },
      "Some files are not in the package",
      "The package was saved, but 1 card's file could not be read (missing or unreadable), so the package does not hold it.",
      "Cards without their files",
    ],
    [
      { kind: "export", count: 2, names: ["Lost draft", "pipe.txt"] },
      "Some files are not in the package",
      "The package was saved, but 2 cards' files could not be read (missing or unreadable), so the package does not hold them.",
      "Cards without their files",
    ],
    [
      { kind: "import", count: 1, names: ["vanished.txt"] },
      "Some cards were not restored",
      "1 card was left out: its file was missing when the package was made.",
      "Cards not restored",
    ],
    [
      { kind: "import", count: 3, names: ["a", "b", "c"] },
      "Some cards were not restored",
      "3 cards were left out: their files were missing when the package was made.",
      "Cards not restored",
    ],
  ])("tells of %o", (report, title, description, listLabel) => {
    render(<PackageFilesNotice report={report} onClose={() => {}} />);
    const notice = within(screen.getByRole("dialog"));
    expect(notice.getByText(title)).toBeTruthy();
    expect(notice.getByText(description)).toBeTruthy();
    const items = within(notice.getByRole("list", { name: listLabel })).getAllByRole("listitem");
    expect(items.map((item) => item.textContent)).toEqual(report.names);
    expect(notice.queryByText(/more$/)).toBeNull();
  });

  it("names the first cards and counts the rest, and shows nothing without a report or with nothing left out", () => {
    const { rerender } = render(
      <PackageFilesNotice report={{ kind: "import", count: 25, names: names(25) }} onClose={() => {}} />,
    );
    const notice = within(screen.getByRole("dialog"));
    expect(notice.getAllByRole("listitem").map((item) => item.textContent)).toEqual(names(NAMED_IN_NOTICE));
    expect(notice.getByText(`and ${25 - NAMED_IN_NOTICE} more`)).toBeTruthy();

    // The export names only the first few itself and counts all.
    rerender(<PackageFilesNotice report={{ kind: "export", count: 14, names: names(NAMED_IN_NOTICE) }} onClose={() => {}} />);
    expect(screen.getByText("and 4 more")).toBeTruthy();

    for (const report of [null, { kind: "export" as const, count: 0, names: [] }]) {
      rerender(<PackageFilesNotice report={report} onClose={() => {}} />);
      expect(screen.queryByRole("dialog")).toBeNull();
    }
  });
});
