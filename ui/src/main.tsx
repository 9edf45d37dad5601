import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { AutoUpdater } from "./updater/AutoUpdater";
import "./index.css";

// A file dragged from the desktop must never replace the page.
for (const [type, word] of [
  ["dragenter", "enter"],
  ["dragover", "over"],
  ["drop", "drop"],
] as const) {
  window.addEventListener(
    type,
    (event) => {
      event.preventDefault();
      console.debug(`[drag] ${word}`, {
        types: [...(event.dataTransfer?.types ?? [])],
        files: event.dataTransfer?.files.length ?? 0,
      });
    },
    true,
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
    <AutoUpdater />
  </StrictMode>,
);
