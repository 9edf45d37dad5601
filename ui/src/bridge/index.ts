// The one module that talks to the native side through `window.quillory`.

export interface BridgeEvent<P = unknown> {
  event: string;
  payload: P;
}

export type Unlisten = () => void;

/** A listener may answer a promise; the native side can wait for it (it does before the program ends). */
export type EventHandler<P = unknown> = (event: BridgeEvent<P>) => void | Promise<unknown>;

export interface NativeBridge {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): Promise<Unlisten>;
}

declare global {
  interface Window {
    quillory?: NativeBridge;
  }
}

export const BRIDGE_MISSING = "The native bridge is not available";

/** Turns whatever a rejected call carried into the plain message string. */
export function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  if (failure && typeof failure === "object" && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string") return message;
  }
  return String(failure);
}

function bridge(): NativeBridge {
  const found = typeof window === "undefined" ? undefined : window.quillory;
  if (!found) throw BRIDGE_MISSING;
  return found;
}

/** Calls a native command; resolves with its decoded result, rejects with its message string. */
export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(name, args)) as T;
  } catch (failure) {
    throw failureText(failure);
  }
}

/** Subscribes to a native event; resolves with the operation that ends the subscription. */
export async function listen<P>(event: string, handler: EventHandler<P>): Promise<Unlisten> {
  try {
    return await bridge().listen(event, handler as EventHandler);
  } catch (failure) {
    throw failureText(failure);
  }
}
