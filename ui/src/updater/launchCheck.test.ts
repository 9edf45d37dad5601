import { describe, expect, it, vi } from "vitest";
import { runLaunchCheck } from "./launchCheck";
import type { Update, UpdaterService } from "./updaterService";

const update: Update = { rid: 1, available: true, version: "0.2.0", currentVersion: "0.1.0", date: null, body: null, rawJson: {} };

function service(found: Update | null, overrides: Partial<UpdaterService> = {}) {
  return {
    check: vi.fn(async () => found),
    downloadAndInstall: vi.fn(async () => {}),
    restart: vi.fn(async () => {}),
    ...overrides,
  } satisfies UpdaterService;
}

describe("launch check", () => {
  it("installs a found update and restarts", async () => {
    const updater = service(update);
    await runLaunchCheck(updater, () => true);
    expect(updater.downloadAndInstall).toHaveBeenCalledWith(update);
    expect(updater.restart).toHaveBeenCalledOnce();
  });

  it("stops when there is no update", async () => {
    const updater = service(null);
    await runLaunchCheck(updater, () => true);
    expect(updater.downloadAndInstall).not.toHaveBeenCalled();
  });

  it("ignores a result that arrives after it was switched off", async () => {
    const updater = service(update);
    await runLaunchCheck(updater, () => false);
    expect(updater.downloadAndInstall).not.toHaveBeenCalled();
  });

  it("does not restart after a download that began before it was switched off", async () => {
    let active = true;
    const updater = service(update, {
      downloadAndInstall: vi.fn(async () => {
        active = false;
      }),
    });
    await runLaunchCheck(updater, () => active);
    expect(updater.downloadAndInstall).toHaveBeenCalledOnce();
    expect(updater.restart).not.toHaveBeenCalled();
  });

  it("only warns in the console when it fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await runLaunchCheck(service(null, { check: vi.fn(async () => Promise.reject("offline")) }), () => true);
    expect(warn).toHaveBeenCalledWith("[update] auto-check failed", "offline");
    warn.mockRestore();
  });
});
