/** The opener's answer for a path that is not there; every other failure has another reason. */
const MISSING_PATH_PREFIX = "Path does not exist: ";

/** Whether the opener failed because the path is missing, as opposed to no application, no rights… */
export function isMissingPathFailure(failure: string): boolean {
  return failure.startsWith(MISSING_PATH_PREFIX);
}
