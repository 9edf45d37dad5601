import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { DEFAULT_PRIVILEGE_TERMS, PREFERENCE_DEFAULTS } from "../stores/preferenceValues";
import { usePreferencesStore } from "../stores/preferencesStore";
import { PreferencesDialog } from "./PreferencesDialog";

let bridge: FakeBridge;
let stored: Record<string, string>;

beforeEach(() => {
  stored = {};
  bridge = installFakeBridge();
  bridge.handle("set_app_preference", ({ key, value }) => {
    stored[key as string] = value as string;
    return null;
  });
  usePreferencesStore.setState({ ...PREFERENCE_DEFAULTS, effectiveTheme: "light", isLoading: false });
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
});

const chips = () => [...document.querySelectorAll("[data-term-chip]")].map((chip) => chip.textContent);
const statusLine = () => document.querySelector("[data-update-status]")?.textContent;
const tab = (name: string) => fireEvent.click(screen.getByRole("tab", { name }));

describe("preferences dialog", () => {
  it("offers arrow thicknesses 1 to 5 and label sizes 10 to 18 in steps of 2", () => {
    render(<PreferencesDialog open onOpenChange={() => {}} />);
    tab("Appearance");
    const thickness = screen.getByLabelText("Arrow thickness") as HTMLInputElement;
    const label = screen.getByLabelText("Arrow label font size") as HTMLInputElement;
    expect([thickness.min, thickness.max, thickness.step]).toEqual(["1", "5", "1"]);
    expect([label.min, label.max, label.step]).toEqual(["10", "18", "2"]);
    fireEvent.change(label, { target: { value: "16" } });
    expect(stored.arrow_label_font).toBe("16");
    expect(screen.getByText("16px")).toBeTruthy();
  });

  it("resets to the default terms as chips and the light theme", async () => {
    usePreferencesStore.setState({ theme: "dark", privilegeTerms: ["memo"] });
    render(<PreferencesDialog open onOpenChange={() => {}} />);
    tab("Privilege Shield");
    expect(chips()).toEqual(["memo"]);
    tab("General");
    fireEvent.click(screen.getByRole("button", { name: "Reset all preferences" }));
    fireEvent.click(await screen.findByRole("button", { name: "Reset" }));
    await vi.waitFor(() => expect(screen.queryByRole("button", { name: "Reset" })).toBeNull());
    expect(stored.theme).toBe("light");
    fireEvent.click(await screen.findByRole("tab", { name: "Privilege Shield" }));
    expect(chips()).toEqual(DEFAULT_PRIVILEGE_TERMS);
  });

  it("says up to date when there is no newer release", async () => {
    bridge.handle("plugin:updater|check", () => null);
    render(<PreferencesDialog open onOpenChange={() => {}} />);
    tab("Updates");
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await vi.waitFor(() => expect(statusLine()).toBe("You’re up to date."));
  });

  it("shows Downloading… on the button and no percentage when no length is announced, then the failure", async () => {
    let finish: (failure: string) => void = () => {};
    bridge.handle("plugin:updater|check", () => ({ rid: 7, available: true, version: "0.2.0" }));
    bridge.handle("plugin:updater|download_and_install", () => new Promise((_, reject) => (finish = reject)));
    render(<PreferencesDialog open onOpenChange={() => {}} />);
    tab("Updates");
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    const button = await screen.findByRole("button", { name: /Downloading…/ });
    expect((button as HTMLButtonElement).disabled).toBe(true);
    act(() => {
      bridge.emit("updater://download/7", { event: "Started", data: {} });
      bridge.emit("updater://download/7", { event: "Progress", data: { chunkLength: 500 } });
    });
    expect(statusLine()).toBe("");
    await act(async () => finish("The update's signature does not match the downloaded file"));
    await vi.waitFor(() => expect(statusLine()).toBe("Update failed: The update's signature does not match the downloaded file"));
    expect(bridge.listenerCount("updater://download/7")).toBe(0);
  });
});
