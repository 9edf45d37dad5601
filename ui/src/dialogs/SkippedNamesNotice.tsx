import { lastComponent, pathBelow } from "../shared/pathNames";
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
 * Where the items came from: dropped ones are named by their names; a view's by where they lie
 * below its `folder`, since the same name can lie in several of its folders.
 */
export type SkippedNamesOrigin = { source: "drop" } | { source: "view"; folder: string };

/**
 * Tells which items were left out because their names cannot be stored; the others were added as
 * usual. `paths` come with every bad byte shown as "�"; each shows its whole path on hover.
 */
export function SkippedNamesNotice({
  paths,
  onClose,
  ...origin
}: SkippedNamesOrigin & {
  paths: readonly string[];
  onClose(): void;
}) {
  const label = (path: string) => (origin.source === "view" ? pathBelow(origin.folder, path) : lastComponent(path));
  return (
    <NamesNotice
      title="Some items were not added"
      description={skippedNamesDescription(paths.length, origin.source)}
      listLabel="Items not added"
      items={paths.map((path) => ({ label: label(path), title: path }))}
      onClose={onClose}
    />
  );
}
