// Restoring a package: its files into a new folder below the one the user picks, then the project,
// its view, cards, notes, tags and arrows through the ordinary commands.
import { invoke } from "../bridge";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import type { Id, Node, Project } from "../types";
import { chooseToOpen, PACKAGE_FILTER_NAME } from "../export/hostFiles";
import { checkPackage, releasePackage, restorePackage } from "./hostPackage";
import { importedTags } from "./importedTags";
import { type ImportPlan, type PackageNode, planImport } from "./importPlan";
import { cleanedImportName, distinctProjectName, projectFolderName } from "./packageNames";

export const RESTORE_FOLDER_TITLE = "Choose a folder to restore project files into";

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

type TagOf = (tag: string | null) => string | null;

async function restoreArrows(plan: ImportPlan, projectId: Id, newIds: Map<number, Id>, tagOf: TagOf): Promise<void> {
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
        generated_tag: tagOf(relationship.generatedTag),
      });
    } catch (failure) {
      console.error("[import-project] failed to create relationship", failure);
    }
  }
}

/** The name a card of the package shows: its display name, else its file name. */
function cardName(node: PackageNode): string {
  return node.displayName || node.fileName || `Node ${node.id}`;
}

/** Cards left out of an import because their files were missing when the package was made. */
export interface LeftOutCards {
  count: number;
  names: string[];
}

export interface ImportedPackage {
  project: Project;
  leftOut: LeftOutCards;
}

function leftOutCards(plan: ImportPlan, missing: readonly number[], restored: ReadonlyMap<number, string>): LeftOutCards {
  const gone = new Set(missing);
  const cards = plan.nodes.filter((node) => node.id !== null && gone.has(node.id) && !restored.has(node.id));
  return { count: cards.length, names: cards.map(cardName) };
}

/**
 * Runs an import from the two dialogs on. `onRestoring` is called once both were answered, before
 * the package is read; the answer is the new project with the cards that were left out for want of
 * their files, or null when the user cancelled a dialog.
 */
export async function importProjectPackage(onRestoring: () => void): Promise<ImportedPackage | null> {
  const picked = await chooseToOpen({
    multiple: false,
    filters: [{ name: PACKAGE_FILTER_NAME, extensions: ["quillory", "json"] }],
  });
  if (typeof picked !== "string" && !(Array.isArray(picked) && picked.length === 1)) return null;
  const packagePath = typeof picked === "string" ? picked : picked[0];
  const chosenFolder = await chooseToOpen({ directory: true, multiple: false, title: RESTORE_FOLDER_TITLE });
  if (typeof chosenFolder !== "string") return null;
  onRestoring();

  // The host checks the whole package before anything is written, then restores its files.
  const checked = await checkPackage(packagePath);
  const projects = useProjectStore.getState();
  let plan: ImportPlan;
  let name: string;
  try {
    plan = planImport(checked);
    name = distinctProjectName(
      cleanedImportName(plan.project.name),
      projects.projects.map((project) => project.name),
    );
  } catch (failure) {
    // No restore follows: the host need not keep the checked package any longer.
    await releasePackage(checked.rid).catch((error) => console.error("[import-project] failed to release the package", error));
    throw failure;
  }
  const files = await restorePackage(checked.rid, chosenFolder, projectFolderName(name));
  const restored = new Map<number, string>(files.restored);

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
  const restoredPaths = new Map<string, string>();
  for (const node of placed) if (node.filePath !== null) restoredPaths.set(node.filePath, restored.get(node.id as number) as string);
  const tagOf = importedTags(project.id, restoredPaths);
  const newIds = new Map<number, Id>();
  if (placed.length > 0) {
    const added = await useNodeStore.getState().addNodes(
      project.id,
      placed.map((node) => ({
        path: restored.get(node.id as number) as string,
        posX: node.posX,
        posY: node.posY,
        displayName: node.displayName || null,
        generatedTag: tagOf(node.generatedTag),
      })),
    );
    placed.forEach((node, index) => {
      if (added[index]) newIds.set(node.id as number, added[index].id);
    });
  }
  await restoreNotesAndTags(plan, newIds);
  await restoreArrows(plan, project.id, newIds, tagOf);

  await Promise.all([
    useNodeStore.getState().loadNodes(project.id),
    useRelationshipStore.getState().loadRelationships(project.id),
  ]);
  return { project, leftOut: leftOutCards(plan, files.missing ?? [], restored) };
}
