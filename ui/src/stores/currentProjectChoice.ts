import type { Id, Project } from "../types";

/**
 * Which project is current after a listing: the preferred one when listed, else the
 * current one when still listed, else the most recently updated (the first), else none.
 */
export function chooseCurrentProject(
  currentId: Id | null,
  projects: readonly Project[],
  preferredId?: Id | null,
): Id | null {
  if (preferredId != null && projects.some((project) => project.id === preferredId)) return preferredId;
  if (projects.length === 0) return null;
  if (currentId != null && projects.some((project) => project.id === currentId)) return currentId;
  return projects[0].id;
}

/** The projects whose name, notes or description contain the query, ignoring letter case. */
export function matchProjects(projects: Project[], query: string | null): Project[] {
  if (query == null || query.trim() === "") return projects;
  const needle = query.toLowerCase();
  return projects.filter((project) =>
    [project.name, project.notes ?? "", project.description ?? ""].some((text) =>
      text.toLowerCase().includes(needle),
    ),
  );
}
