import { act, cleanup, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "../actions";
import { MENU_EVENT_ACTIONS } from "../actions/menuEvents";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { fakeOperations } from "../testing/fakeOperations";
import type { AppOperations } from "../shared/appOperations";
import { useActionSurfaces } from "./useActionSurfaces";

let bridge: FakeBridge;
let fake: ReturnType<typeof fakeOperations>;

function Root({ operations }: { operations: AppOperations }) {
  const ref = useRef<AppOperations | null>(null);
  ref.current = operations;
  useActionSurfaces(ref);
  return <input aria-label="field" />;
}

// Subscriptions are made through promises; let them settle.
const subscribed = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

beforeEach(() => {
  bridge = installFakeBridge();
  fake = fakeOperations({ clearSearch: vi.fn() });
});

afterEach(() => {
  cleanup();
  bridge.uninstall();
});

describe("menu events", () => {
  it("subscribes to the 23 events and runs each event's action once per event", async () => {
    render(<Root operations={fake.operations} />);
    await subscribed();
    for (const event of Object.keys(MENU_EVENT_ACTIONS)) expect(bridge.listenerCount(event), event).toBe(1);
    bridge.emit("menu://toggle-sidebar", null);
    bridge.emit("menu://toggle-snap", null);
    bridge.emit("menu://toggle-snap", null);
    expect(fake.operations.toggleSidebar).toHaveBeenCalledTimes(1);
    expect(fake.operations.toggleSnapToGrid).toHaveBeenCalledTimes(2);
    expect(fake.operations.toggleInspector).not.toHaveBeenCalled();
  });

  it("acts with the operations of the latest render and ends its subscriptions when the root goes", async () => {
    const { rerender, unmount } = render(<Root operations={fake.operations} />);
    await subscribed();
    const later = fakeOperations();
    rerender(<Root operations={later.operations} />);
    bridge.emit("menu://new-project", null);
    expect(later.operations.openCreateProject).toHaveBeenCalledTimes(1);
    expect(fake.operations.openCreateProject).not.toHaveBeenCalled();
    unmount();
    await subscribed();
    expect(bridge.listenerCount("menu://new-project")).toBe(0);
  });
});

describe("window keys", () => {
  const press = (target: EventTarget, key: string, init: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  };

  it("runs the key map's action once and cancels the key's default", () => {
    render(<Root operations={fake.operations} />);
    const event = press(document.body, "S", { ctrlKey: true, shiftKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(fake.operations.toggleSidebar).toHaveBeenCalledTimes(1);
    expect(press(document.body, "x").defaultPrevented).toBe(false);
  });

  it("leaves keys in a text field to the field; Escape leaves it and clears the selection and search", () => {
    const { getByLabelText } = render(<Root operations={fake.operations} />);
    const field = getByLabelText("field");
    field.focus();
    fake.state.selectedNodeIds = new Set([1]);
    expect(press(field, "Backspace").defaultPrevented).toBe(false);
    expect(fake.operations.onDeleteNodes).not.toHaveBeenCalled();
    press(field, "Escape");
    expect(document.activeElement).not.toBe(field);
    expect(fake.operations.clearSelection).toHaveBeenCalled();
    expect(fake.operations.clearSearch).toHaveBeenCalledTimes(1);
  });
});
