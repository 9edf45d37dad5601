import { lastComponent } from "../shared/pathNames";
import { NamesNotice } from "./NamesNotice";

/** Where the left-out items came from: a drop onto the board, or the folder of a generated view. */
export type SkippedNamesSource = "drop" | "view";

/** What the notice says about `count` items whose names are not valid text. */
export function skippedNamesDescription(count: number, source: SkippedNamesSource): string {
  if (source === "view") {
    return count === 1
      ? "1 item of the folder was not added to the view: its name is not valid text, so it cannot be stored."
      : `${count} items of the folder were not added to the view: their names are not valid text, so they cannot be stored.`;
  }
  return count === 1
    ? "1 dropped item was not added: its name is not valid text, so it cannot be stored."
    : `${count} dropped items were not added: their names are not valid text, so they cannot be stored.`;
}

/**
 * Tells which items were left out because their names cannot be stored; the others were added as
 * usual. `paths` come with every bad byte shown as "�".
 */
export function SkippedNamesNotice({
  paths,
  source,
  onClose,
}: {
  paths: readonly string[];
  source: SkippedNamesSource;
  onClose(): void;
}) {
  return (
    <NamesNotice
      title="Some items were not added"
      description={skippedNamesDescription(paths.length, source)}
      listLabel="Items not added"
      items={paths.map((path) => ({ label: lastComponent(path), title: path }))}
      onClose={onClose}
    />
  );
}
