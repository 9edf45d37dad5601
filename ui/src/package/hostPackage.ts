// The host's package service: it writes a package straight to the chosen file, and reads one in two
// passes (a check that writes nothing, then the restore), so that the files' bytes never pass
// through the page.
import { invoke, listen, type Unlisten } from "../bridge";
import type { Id } from "../types";

/** How far the running package work is, in units the host counts (bytes). */
export interface PackageProgress {
  done: number;
  total: number;
}

export const PACKAGE_PROGRESS_EVENT = "package://progress";

/** A package that passed the host's check: its records, and the ticket for restoring its files. */
export interface CheckedPackage {
  rid: number;
  project: unknown;
  nodes: unknown;
  relationships: unknown;
  entryCount: number;
}

/**
 * Where the files went: the project folder (empty without files), each package node's file, and the
 * package nodes whose files were missing when the package was made, for which nothing was written.
 */
export interface RestoredFiles {
  folder: string;
  restored: [number, string][];
  missing?: number[];
}

/** What a written package lacks: how many cards' files could not be read, and the first of their names. */
export interface WrittenPackage {
  unreadableFiles: number;
  firstUnreadableNames: string[];
}

export function writePackage(
  path: string,
  projectId: Id,
  options: { includeLabels: boolean; includeTags: boolean; includeNotes: boolean },
): Promise<WrittenPackage> {
  return invoke<WrittenPackage>("plugin:package|export", { projectId, ...options, path });
}

/** Rejects with "Invalid project export" for a package that cannot be restored safely. */
export function checkPackage(path: string): Promise<CheckedPackage> {
  return invoke<CheckedPackage>("plugin:package|check", { path });
}

/**
 * Restores into a new folder "folderName", "folderName (2)", … of `folder`; nothing existing is replaced.
 * Resolves only once that folder is whole and on disk under its name; a restore that fails or is stopped
 * leaves no folder of that name.
 */
export function restorePackage(rid: number, folder: string, folderName: string): Promise<RestoredFiles> {
  return invoke<RestoredFiles>("plugin:package|restore", { rid, folder, folderName });
}

/** Lets the host drop what the check `rid` keeps, for an import that ends before its restore. */
export function releasePackage(rid: number): Promise<null> {
  return invoke<null>("plugin:package|release", { rid });
}

export function listenPackageProgress(handler: (progress: PackageProgress) => void): Promise<Unlisten> {
  return listen<PackageProgress>(PACKAGE_PROGRESS_EVENT, (event) => handler(event.payload));
}
