import type Konva from "konva";
import type { Id, Node, Relationship, Viewport } from "../types";
import { CARD_HEIGHT, CARD_WIDTH } from "../shared/cardSize";
import { controlPoint } from "./arrows/edgeGeometry";
import { boardToScreen, type Point } from "./view/viewMath";

interface BoardOperations {
  handleExternalDrop(paths: string[], windowPoint: Point): void;
  zoomToFit(): void;
  panToNode(id: Id): void;
}

interface HookSources {
  operations: BoardOperations;
  view(): Viewport;
  container(): HTMLElement | null;
  stage(): Konva.Stage | null;
  nodes(): Node[];
  relationships(): Relationship[];
  setView(view: Viewport): void;
  zoomBy(factor: number): void;
  /** the root's rename, delete request, undo and redo, as the board's menus and keys reach them */
  rename(id: Id, name: string): void;
  requestDelete(ids: Id[]): void;
  undo(): void;
  redo(): void;
}

declare global {
  interface Window {
    __quilloryBoard?: ReturnType<typeof boardScene>;
  }
}

/** Reads the board's scene in page (client) coordinates, for tests that drive the real program. */
function boardScene(sources: HookSources) {
  const toClient = (board: Point): Point => {
    const box = sources.container()?.getBoundingClientRect();
    const screen = boardToScreen(sources.view(), board);
    return { x: screen.x + (box?.left ?? 0), y: screen.y + (box?.top ?? 0) };
  };
  return {
    view: () => sources.view(),
    container: () => {
      const box = sources.container()?.getBoundingClientRect();
      return box ? { left: box.left, top: box.top, width: box.width, height: box.height } : null;
    },
    toClient,
    cards: () =>
      sources.nodes().map((node) => {
        const corner = toClient({ x: node.posX, y: node.posY });
        const zoom = sources.view().zoom;
        return {
          id: node.id,
          displayName: node.displayName,
          fileName: node.fileName,
          filePath: node.filePath,
          posX: node.posX,
          posY: node.posY,
          client: { x: corner.x, y: corner.y, width: CARD_WIDTH * zoom, height: CARD_HEIGHT * zoom },
        };
      }),
    arrows: () => {
      const byId = new Map(sources.nodes().map((node) => [node.id, node]));
      return sources.relationships().map((r) => {
        const source = byId.get(r.sourceId);
        const target = byId.get(r.targetId);
        return {
          id: r.id,
          sourceId: r.sourceId,
          targetId: r.targetId,
          type: r.type,
          bidirectional: r.bidirectional,
          drawn: Boolean(source && target),
          control: source && target ? toClient(controlPoint(source, target, r)) : null,
        };
      });
    },
    /** How the cards in the scene are drawn: opacity, outline, header colour, score text and shield. */
    drawnCards: () => {
      const stage = sources.stage();
      if (!stage) return [];
      const shields = new Set(stage.find(".shield").map((shield) => shield.id()));
      return stage.find(".card").map((card) => {
        const group = card as Konva.Group;
        const body = group.findOne<Konva.Rect>(".card-body");
        const header = group.findOne<Konva.Rect>(".card-header");
        const score = group.findOne<Konva.Text>(".card-score");
        const id = Number(card.id().replace("card-", ""));
        return {
          id,
          opacity: card.opacity(),
          outline: body?.stroke() ?? null,
          outlineWidth: body?.strokeWidth() ?? null,
          headerFill: header?.fill() ?? null,
          score: score?.text() ?? null,
          shield: shields.has(`shield-${id}`),
        };
      });
    },
    /** The arrows in the scene: opacity and line width. */
    drawnArrows: () => {
      const stage = sources.stage();
      if (!stage) return [];
      return stage.find(".arrow").map((arrow) => {
        const line = (arrow as Konva.Group).findOne<Konva.Shape>("Shape");
        return { id: Number(arrow.id().replace("arrow-", "")), opacity: arrow.opacity(), width: line?.strokeWidth() ?? null };
      });
    },
    setView: (view: Viewport) => sources.setView(view),
    zoomBy: (factor: number) => sources.zoomBy(factor),
    rename: (id: Id, name: string) => sources.rename(id, name),
    requestDelete: (ids: Id[]) => sources.requestDelete(ids),
    undo: () => sources.undo(),
    redo: () => sources.redo(),
    zoomToFit: () => sources.operations.zoomToFit(),
    panToNode: (id: Id) => sources.operations.panToNode(id),
    handleExternalDrop: (paths: string[], point: Point) => sources.operations.handleExternalDrop(paths, point),
  };
}

/** Installs the scene reader only when the page runs under automation; returns its removal. */
export function installBoardTestHook(sources: HookSources): () => void {
  if (typeof navigator === "undefined" || !navigator.webdriver) return () => {};
  const scene = boardScene(sources);
  window.__quilloryBoard = scene;
  return () => {
    if (window.__quilloryBoard === scene) delete window.__quilloryBoard;
  };
}
