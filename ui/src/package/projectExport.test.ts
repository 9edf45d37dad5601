import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { exportProjectPackage } from "./projectExport";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
  bridge.handle("plugin:path|join", (args) => (args.paths as string[]).join("/"));
  bridge.handle("plugin:package|export", () => ({ unreadableFiles: 2, firstUnreadableNames: ["Lost draft", "pipe.txt"] }));
});
afterEach(() => bridge.uninstall());

const options = { includeLabels: true, includeTags: false, includeNotes: true };

describe("project export", () => {
  it("offers the cleaned name in the Download folder, has the host write the package to the chosen file and tells what it lacks", async () => {
    bridge.handle("plugin:path|resolve_directory", () => "/home/ann/Downloads");
    bridge.handle("plugin:dialog|save", () => "/home/ann/out.quillory");
    expect(await exportProjectPackage({ id: 3, name: " Case: Smith/Jones " }, options)).toEqual({
      unreadableFiles: 2,
      firstUnreadableNames: ["Lost draft", "pipe.txt"],
    });
    expect(bridge.callsOf("plugin:dialog|save")).toEqual([
      {
        options: {
          defaultPath: "/home/ann/Downloads/Case_ Smith_Jones.quillory",
          filters: [{ name: "Quillory Project", extensions: ["quillory"] }],
        },
      },
    ]);
    expect(bridge.callsOf("plugin:package|export")).toEqual([{ projectId: 3, ...options, path: "/home/ann/out.quillory" }]);
  });

  it("offers the bare name without a Download folder, and writes nothing when the dialog is cancelled", async () => {
    bridge.handle("plugin:path|resolve_directory", () => null);
    bridge.handle("plugin:dialog|save", () => null);
    expect(await exportProjectPackage({ id: 3, name: "  " }, options)).toBeNull();
    expect((bridge.callsOf("plugin:dialog|save")[0].options as { defaultPath: string }).defaultPath).toBe("project.quillory");
    expect(bridge.callsOf("plugin:package|export")).toEqual([]);
  });

  it("fails when the Download folder cannot be resolved", async () => {
    bridge.handle("plugin:path|resolve_directory", () => {
      throw "no such folder";
    });
    await expect(exportProjectPackage({ id: 3, name: "Case" }, options)).rejects.toBe("no such folder");
    expect(bridge.callsOf("plugin:dialog|save")).toEqual([]);
  });
});
