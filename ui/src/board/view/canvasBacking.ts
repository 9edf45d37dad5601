import Konva from "konva";

/**
 * The board's canvases are drawn on the CPU. A board redraws many small texts and shapes on
 * every frame of a pan or zoom; where the graphics driver is emulated (software GL), a
 * GPU-backed 2-D canvas costs several times more per frame than a CPU-backed one.
 */
let installed = false;

export function installCpuBackedCanvases() {
  if (installed) return;
  installed = true;
  const create = Konva.Util.createCanvasElement.bind(Konva.Util);
  Konva.Util.createCanvasElement = () => {
    const canvas = create();
    const getContext = canvas.getContext.bind(canvas) as (type: string, options?: object) => RenderingContext | null;
    canvas.getContext = ((type: string, options?: object) =>
      getContext(type, type === "2d" ? { ...options, willReadFrequently: true } : options)) as typeof canvas.getContext;
    return canvas;
  };
}
