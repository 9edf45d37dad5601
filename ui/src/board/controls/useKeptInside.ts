import { useLayoutEffect, type RefObject } from "react";

interface Size {
  width: number;
  height: number;
}

/**
 * Places a box over the board by its measured size after every rendering: `place` is given the box's
 * size and its container's (the element it is positioned in) and answers its top-left corner.
 */
export function useKeptInside(
  box: RefObject<HTMLElement | null>,
  place: (box: Size, container: Size) => { left: number; top: number },
) {
  useLayoutEffect(() => {
    const element = box.current;
    const container = element?.offsetParent;
    if (!element || !(container instanceof HTMLElement)) return;
    const at = place(
      { width: element.offsetWidth, height: element.offsetHeight },
      { width: container.clientWidth, height: container.clientHeight },
    );
    element.style.left = `${at.left}px`;
    element.style.top = `${at.top}px`;
  });
}
