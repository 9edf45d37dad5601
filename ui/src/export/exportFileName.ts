/**
 * The file name a save dialog suggests for an export of the project named `projectName`: the name
 * ("canvas" when empty) followed by `ending` (".png", "-report.pdf"). A "/" in the name would turn
 * the name into a path into another folder once joined to the Download folder, so each one becomes "_".
 */
export function suggestedFileName(projectName: string | null | undefined, ending: string): string {
  const name = projectName ? projectName : "canvas";
  return name.replaceAll("/", "_") + ending;
}
