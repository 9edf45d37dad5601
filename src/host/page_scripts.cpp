#include "host/page_scripts.hpp"

namespace quillory::host {

std::string_view bridge_script() {
    // Calls travel as JSON text; the native side answers with {"ok":true,"value":...} or
    // {"ok":false,"error":"message"}, and a failure rejects with the plain message string.
    return R"JS((() => {
  if (window.quillory) return;
  const handler = window.webkit.messageHandlers.quillory;
  const listeners = new Map();
  const invoke = async (name, args) => {
    const answer = JSON.parse(await handler.postMessage(JSON.stringify({ name, args: args ?? {} })));
    if (!answer.ok) throw answer.error;
    return answer.value;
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
  const deliver = (event, payload) => {
    for (const callback of [...(listeners.get(event)?.values() ?? [])]) {
      try { callback({ event, payload }); } catch (error) { console.error(error); }
    }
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

std::string_view dialog_script() {
    return R"JS((() => {
  window.alert = (message) => {
    window.quillory.invoke("plugin:dialog|message", { message: String(message ?? "") }).catch(() => {});
  };
  window.confirm = (message) => window.quillory.invoke("plugin:dialog|confirm", { message: String(message ?? "") });
})();)JS";
}

}  // namespace quillory::host
