// Generated views across an import. A tag names the exporting project and the path its folder card
// had there ("tree://<project>::<path>"); the imported view belongs to the new project and to the
// path the folder card was restored to, so that regrowing or clearing it there finds its cards.
import type { Id } from "../types";

const VIEW_TAG = /^(tree|timeline):\/\/\d+::([\s\S]*)$/;

/**
 * Gives each tag of the package its form in the new project. `restoredPaths` maps the path of every
 * restored card in the package to where its file now is. A tag whose folder card was not restored
 * (not in the package, or its file left out) cannot be regrown and becomes none, as does a text
 * that is not a view's tag.
 */
export function importedTags(projectId: Id, restoredPaths: ReadonlyMap<string, string>) {
  return (tag: string | null): string | null => {
    const parts = tag === null ? null : VIEW_TAG.exec(tag);
    if (!parts) return null;
    const folder = restoredPaths.get(parts[2]);
    return folder === undefined ? null : `${parts[1]}://${projectId}::${folder}`;
  };
}
