// Restoring a package: its files into a new folder below the one the user picks, then the project,
// its view, cards, notes, tags and arrows through the ordinary commands.
import { invoke } from "../bridge";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import type { Id, Node, Project } from "../types";
import {
  chooseToOpen,
  joinPath,
  makeFoldersWithin,
  PACKAGE_FILTER_NAME,
  pathExists,
  readTextFile,
  writeBase64Within,
} from "./hostFiles";
import { runBounded } from "./boundedRun";
import { type ImportPlan, planImport } from "./importPlan";
import { cleanedImportName, distinctProjectName, numberedFolderName, projectFolderName } from "./packageNames";

export const RESTORE_FOLDER_TITLE = "Choose a folder to restore project files into";
const RESTORE_WRITES_IN_FLIGHT = 4;

const below = (folder: string, segments: string[]) => `${folder.replace(/\/+$/, "")}/${segments.join("/")}`;

/** The first of "name", "name (2)", "name (3)", … that does not exist in `parent`: nothing is ever replaced. */
async function freeFolder(parent: string, name: string): Promise<string> {
  for (let attempt = 1; ; ++attempt) {
    const candidate = await joinPath(parent, numberedFolderName(name, attempt));
    if (!(await pathExists(candidate))) return candidate;
  }
}

/** Whether two entries name the same path, or a file's path is a folder of another entry. */
function entriesMeet(entries: ImportPlan["entries"]): boolean {
  const targets = new Set<string>();
  const folders = new Set<string>();
  for (const entry of entries) {
    const target = entry.segments.join("/");
    if (targets.has(target)) return true;
    targets.add(target);
    for (let length = 1; length < entry.segments.length; ++length) folders.add(entry.segments.slice(0, length).join("/"));
  }
  return entries.some((entry) => !entry.isDir && folders.has(entry.segments.join("/")));
}

/** Writes every entry below a folder that did not exist before; answers the restored path of each package node. */
async function restoreFiles(plan: ImportPlan, chosenFolder: string, projectName: string): Promise<Map<number, string>> {
  const restored = new Map<number, string>();
  if (plan.entries.length === 0) return restored;
  const projectFolder = await freeFolder(chosenFolder, projectFolderName(projectName));
  await makeFoldersWithin(chosenFolder, projectFolder);
  // A few writes in flight: the host reads one call while the page sends the next. Each file makes
  // its own folders, so the order in which they finish does not matter, unless two entries meet at one
  // path (a crafted package): those go one by one, as listed.
  const width = entriesMeet(plan.entries) ? 1 : RESTORE_WRITES_IN_FLIGHT;
  await runBounded(plan.entries, width, async (entry) => {
    const target = below(projectFolder, entry.segments);
    if (entry.isDir) {
      await makeFoldersWithin(projectFolder, target);
    } else {
      if (entry.segments.length > 1) await makeFoldersWithin(projectFolder, below(projectFolder, entry.segments.slice(0, -1)));
      await writeBase64Within(projectFolder, target, entry.contentBase64);
    }
  });
  for (const entry of plan.entries) {
    if (entry.nodeId !== null) restored.set(entry.nodeId, below(projectFolder, entry.segments));
  }
  return restored;
}

async function restoreNotesAndTags(plan: ImportPlan, newIds: Map<number, Id>): Promise<void> {
  const updates = plan.nodes.flatMap((node) => {
    const id = node.id === null ? undefined : newIds.get(node.id);
    if (id === undefined || (node.notes == null && node.tags == null)) return [];
    const args: Record<string, unknown> = { id };
    if (node.notes != null) args.notes = node.notes;
    if (node.tags != null) args.tags = node.tags;
    return [
      invoke<Node>("update_node_notes_tags", args).then(
        (record) => useNodeStore.getState().replaceNode(record),
        (failure) => console.error("[import-project] failed to update notes/tags", failure),
      ),
    ];
  });
  await Promise.all(updates);
}

async function restoreArrows(plan: ImportPlan, projectId: Id, newIds: Map<number, Id>): Promise<void> {
  for (const relationship of plan.relationships) {
    const source = relationship.sourceId === null ? undefined : newIds.get(relationship.sourceId);
    const target = relationship.targetId === null ? undefined : newIds.get(relationship.targetId);
    if (source === undefined || target === undefined) continue;
    try {
      await useRelationshipStore.getState().createRelationship({
        project_id: projectId,
        source_id: source,
        target_id: target,
        type: relationship.type,
        bidirectional: relationship.bidirectional,
        control_x: relationship.controlX,
        control_y: relationship.controlY,
        start_dx: relationship.startDx,
        start_dy: relationship.startDy,
        end_dx: relationship.endDx,
        end_dy: relationship.endDy,
      });
    } catch (failure) {
      console.error("[import-project] failed to create relationship", failure);
    }
  }
}

/**
 * Runs an import from the two dialogs on. `onRestoring` is called once both were answered, before
 * the package is read; the answer is the new project, or null when the user cancelled a dialog.
 */
export async function importProjectPackage(onRestoring: () => void): Promise<Project | null> {
  const picked = await chooseToOpen({
    multiple: false,
    filters: [{ name: PACKAGE_FILTER_NAME, extensions: ["quillory", "json"] }],
  });
  if (typeof picked !== "string" && !(Array.isArray(picked) && picked.length === 1)) return null;
  const packagePath = typeof picked === "string" ? picked : picked[0];
  const chosenFolder = await chooseToOpen({ directory: true, multiple: false, title: RESTORE_FOLDER_TITLE });
  if (typeof chosenFolder !== "string") return null;
  onRestoring();

  const plan = planImport(JSON.parse(await readTextFile(packagePath)));
  const projects = useProjectStore.getState();
  const name = distinctProjectName(
    cleanedImportName(plan.project.name),
    projects.projects.map((project) => project.name),
  );
  const restored = await restoreFiles(plan, chosenFolder, name);

  const project = await projects.createProject({ name, description: plan.project.description });
  useProjectStore.getState().setCurrentProject(project.id);
  if (plan.project.notes) await useProjectStore.getState().updateProjectNotes(project.id, plan.project.notes);
  if (plan.project.zoom !== null && plan.project.pan !== null) {
    await useProjectStore.getState().updateViewport(project.id, {
      zoom: plan.project.zoom,
      pan: plan.project.pan,
      gridVisible: plan.project.gridVisible,
    });
  }

  const placed = plan.nodes.filter((node) => node.id !== null && restored.has(node.id));
  const newIds = new Map<number, Id>();
  if (placed.length > 0) {
    const added = await useNodeStore.getState().addNodes(
      project.id,
      placed.map((node) => ({
        path: restored.get(node.id as number) as string,
        posX: node.posX,
        posY: node.posY,
        displayName: node.displayName || null,
      })),
    );
    placed.forEach((node, index) => {
      if (added[index]) newIds.set(node.id as number, added[index].id);
    });
  }
  await restoreNotesAndTags(plan, newIds);
  await restoreArrows(plan, project.id, newIds);

  await useNodeStore.getState().loadNodes(project.id);
  await useRelationshipStore.getState().loadRelationships(project.id);
  return project;
}
