import { NamesNotice } from "./NamesNotice";

/**
 * Cards whose files a package does not hold: at export, those whose files could not be read (gone
 * or unreadable); at import, those left out because their files were missing when the package was
 * made. `names` are the first of them, `count` all of them.
 */
export interface PackageFilesReport {
  kind: "export" | "import";
  count: number;
  names: readonly string[];
}

/** How many cards a notice names at most; the rest are counted. */
export const NAMED_IN_NOTICE = 10;

const cards = (count: number) => (count === 1 ? "1 card" : `${count} cards`);

export function packageFilesTexts(report: PackageFilesReport): { title: string; description: string; listLabel: string } {
  const { count } = report;
  if (report.kind === "export") {
    return {
      title: "Some files are not in the package",
      description:
        `The package was saved, but ${count === 1 ? "1 card's file" : `${count} cards' files`} could not be read ` +
        `(missing or unreadable), so the package does not hold ${count === 1 ? "it" : "them"}.`,
      listLabel: "Cards without their files",
    };
  }
  return {
    title: "Some cards were not restored",
    description: `${cards(count)} ${count === 1 ? "was" : "were"} left out: ${count === 1 ? "its file was" : "their files were"} missing when the package was made.`,
    listLabel: "Cards not restored",
  };
}

export function PackageFilesNotice({ report, onClose }: { report: PackageFilesReport | null; onClose(): void }) {
  if (!report || report.count === 0) return null;
  const shown = report.names.slice(0, NAMED_IN_NOTICE);
  return (
    <NamesNotice
      {...packageFilesTexts(report)}
      items={shown.map((name) => ({ label: name }))}
      more={report.count - shown.length}
      onClose={onClose}
    />
  );
}
