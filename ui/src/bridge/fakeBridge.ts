// An in-memory stand-in for `window.quillory`, for tests.
import type { EventHandler, NativeBridge } from "./index";

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface FakeCall {
  name: string;
  args: Record<string, unknown>;
}

export interface FakeBridge {
  calls: FakeCall[];
  /** Answers `name` with the handler's value; a thrown value becomes the rejection. */
  handle(name: string, handler: FakeHandler): void;
  /** The handler answering `name` now, for a test that wraps it. */
  handlerOf(name: string): FakeHandler;
  emit(event: string, payload: unknown): void;
  /** Delivers the event and settles once every listener's answer has, as the native side waits before exit. */
  emitAndWait(event: string, payload: unknown): Promise<void>;
  listenerCount(event: string): number;
  callsOf(name: string): Record<string, unknown>[];
  uninstall(): void;
}

export function installFakeBridge(): FakeBridge {
  const handlers = new Map<string, FakeHandler>();
  const listeners = new Map<string, Set<EventHandler>>();
  const calls: FakeCall[] = [];

  const native: NativeBridge = {
    async invoke(name, args) {
      calls.push({ name, args });
      const handler = handlers.get(name);
      if (!handler) throw `Command ${name} not found`;
      return await handler(args);
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
  window.quillory = native;

  return {
    calls,
    handle: (name, handler) => handlers.set(name, handler),
    handlerOf(name) {
      const handler = handlers.get(name);
      if (!handler) throw new Error(`no handler for ${name}`);
      return handler;
    },
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) void handler({ event, payload });
    },
    async emitAndWait(event, payload) {
      const answers = [...(listeners.get(event) ?? [])].map((handler) => handler({ event, payload }));
      await Promise.allSettled(answers);
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    callsOf: (name) => calls.filter((call) => call.name === name).map((call) => call.args),
    uninstall() {
      delete window.quillory;
    },
  };
}
