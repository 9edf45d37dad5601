// The update check at launch: ask for a newer release, install it, then restart. Nothing is shown;
// a failure only warns in the console. `isActive` turns false when the choice is switched off or the
// component goes away: a result arriving after that is ignored, and no restart follows a download
// that had already begun.
import type { UpdaterService } from "./updaterService";

export async function runLaunchCheck(service: UpdaterService, isActive: () => boolean): Promise<void> {
  try {
    const update = await service.check();
    if (!update?.available || !isActive()) return;
    await service.downloadAndInstall(update);
    if (!isActive()) return;
    await service.restart();
  } catch (failure) {
    console.warn("[update] auto-check failed", failure);
  }
}
