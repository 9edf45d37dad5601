// Zoom steps about the board's centre, and the fit to every card.
import { defineAction } from "./action";

export const zoomIn = defineAction({
  id: "zoomIn",
  label: "Zoom In",
  keys: ["Mod", "+"],
  run: (operations) => operations.onZoomIn(),
});

export const zoomOut = defineAction({
  id: "zoomOut",
  label: "Zoom Out",
  keys: ["Mod", "-"],
  run: (operations) => operations.onZoomOut(),
});

export const zoomFit = defineAction({
  id: "zoomFit",
  label: "Zoom to Fit",
  keys: ["Mod", "0"],
  run: (operations) => operations.onZoomFit(),
});
