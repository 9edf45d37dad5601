import { useCallback, useEffect, useState, type DragEvent as ReactDragEvent, type MutableRefObject, type RefObject } from "react";
import type { Viewport } from "../../types";
import type { LatestProps } from "../boardProps";
import { screenToBoard, windowPointToPagePoint, type Point } from "../view/viewMath";

/** The path the web view gives a dropped file, or its name when it gives none. */
function pagePathOf(file: File): string {
  const withPath = file as File & { path?: string };
  return withPath.path ? withPath.path : file.name;
}

/**
 * Files dragged from the desktop onto the board: whether a drag is over it (for the hint), and the
 * drops, whether the page sees them or the window hands them over, passed to the root at their board
 * point.
 */
export function useDesktopFileDrops(
  containerRef: RefObject<HTMLDivElement | null>,
  viewRef: MutableRefObject<Viewport>,
  latest: LatestProps,
) {
  const [dragOver, setDragOver] = useState(false);

  const boardPointOfPage = useCallback(
    (page: Point): Point | null => {
      const container = containerRef.current;
      if (!container) return null;
      const box = container.getBoundingClientRect();
      return screenToBoard(viewRef.current, { x: page.x - box.left, y: page.y - box.top });
    },
    [containerRef, viewRef],
  );
  const dropAt = useCallback(
    (files: readonly File[], page: Point) => {
      if (files.length === 0) return;
      const point = boardPointOfPage(page);
      if (point) latest.current.onDropFiles?.(files.map(pagePathOf), point);
    },
    [boardPointOfPage, latest],
  );

  // Drops the window hands over, at a point of the window in device pixels.
  const handleExternalDrop = useCallback(
    (paths: string[], windowPoint: Point) => {
      const onDropFiles = latest.current.onDropFiles;
      if (!onDropFiles || !containerRef.current) return;
      const point = boardPointOfPage(windowPointToPagePoint(windowPoint, window.devicePixelRatio));
      if (point) onDropFiles(paths, point);
    },
    [boardPointOfPage, containerRef, latest],
  );

  // Page-level file drags, where the web view delivers them.
  useEffect(() => {
    const over = (event: DragEvent) => {
      event.preventDefault();
      setDragOver(true);
    };
    const drop = (event: DragEvent) => {
      event.preventDefault();
      setDragOver(false);
      dropAt(Array.from(event.dataTransfer?.files ?? []), { x: event.clientX, y: event.clientY });
    };
    window.addEventListener("dragover", over);
    window.addEventListener("drop", drop);
    return () => {
      window.removeEventListener("dragover", over);
      window.removeEventListener("drop", drop);
    };
  }, [dropAt]);

  const containerHandlers = {
    onDragEnter: (event: ReactDragEvent<HTMLDivElement>) => {
      event.preventDefault();
      setDragOver(true);
    },
    onDragLeave: (event: ReactDragEvent<HTMLDivElement>) => {
      const next = event.relatedTarget;
      if (next instanceof globalThis.Node && event.currentTarget.contains(next)) return;
      setDragOver(false);
    },
    onDragOver: (event: ReactDragEvent<HTMLDivElement>) => event.preventDefault(),
    onDrop: (event: ReactDragEvent<HTMLDivElement>) => {
      event.preventDefault();
      event.stopPropagation();
      setDragOver(false);
      dropAt(Array.from(event.dataTransfer.files), { x: event.clientX, y: event.clientY });
    },
  };

  return { dragOver, handleExternalDrop, containerHandlers };
}
