/*
 * Holds the page's side of the bridge as scripts that run as soon as they are loaded. The first
 * posts each call as JSON text, turns the string that comes back into a result or a rejection, and
 * keeps the callbacks that events are delivered to. The other two look up window.quillory when a
 * click or dialog call happens, so the bridge must be in place by then.
 */
#include "host/page_scripts.hpp"

namespace quillory::host {

// A second run in the same window returns at once, as the properties it defines cannot be
// redefined. Delivery walks a copy of the callbacks, so one may stop listening while an event is
// being handed round.
std::string_view bridge_script() {
    // Calls travel as JSON text; the native side answers with the result as JSON text, or with "!"
    // and the message of a failure, which rejects with that plain message string.
    return R"JS((() => {
  if (window.quillory) return;
  const handler = window.webkit.messageHandlers.quillory;
  const listeners = new Map();
  const invoke = async (name, args) => {
    const answer = await handler.postMessage(JSON.stringify({ name, args: args ?? {} }));
    if (answer.startsWith("!")) throw answer.slice(1);
    return JSON.parse(answer);
  };
  const listen = async (event, callback) => {
    const id = await invoke("plugin:event|listen", { event });
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, callback);
    let listening = true;
    return () => {
      if (!listening) return;
      listening = false;
      listeners.get(event)?.delete(id);
      invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => {});
    };
  };
  // Answers a promise that settles when every listener's answer has (a listener may return one).
  const deliver = (event, payload) => {
    const answers = [];
    for (const callback of [...(listeners.get(event)?.values() ?? [])]) {
      try { answers.push(callback({ event, payload })); } catch (error) { console.error(error); }
    }
    return Promise.allSettled(answers).then((settled) => {
      for (const answer of settled) if (answer.status === "rejected") console.error(answer.reason);
      return null;
    });
  };
  Object.defineProperty(window, "quillory", {
    value: Object.freeze({ invoke, listen }),
    enumerable: false, configurable: false, writable: false,
  });
  Object.defineProperty(window, "__quilloryDeliver", {
    value: deliver, enumerable: false, configurable: false, writable: false,
  });
})();)JS";
}

// Listens on window in the bubbling phase, so a page handler that already called preventDefault
// keeps its click. A Ctrl+click on a mailto: link goes to the opener; a plain click on it without
// target="_blank" does not.
std::string_view link_interception_script() {
    return R"JS((() => {
  const external = /^(https?:|mailto:|tel:)/i;
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    if (!external.test(anchor.href)) return;
    event.preventDefault();
    window.quillory.invoke("plugin:opener|open_url", { url: anchor.href }).catch((error) => console.error(error));
  });
})();)JS";
}

// Callers have to await confirm, since the promise itself is truthy whatever the answer. A failed
// alert is dropped, while a failed confirm rejects to its caller.
std::string_view dialog_script() {
    return R"JS((() => {
  window.alert = (message) => {
    window.quillory.invoke("plugin:dialog|message", { message: String(message ?? "") }).catch(() => {});
  };
  window.confirm = (message) => window.quillory.invoke("plugin:dialog|confirm", { message: String(message ?? "") });
})();)JS";
}

}  // namespace quillory::host
