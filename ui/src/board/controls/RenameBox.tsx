import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { Node, Viewport } from "../../types";
import { keepFromBoard } from "./BoardMenu";

/** The rename box lies this far right of and below the card's top-left corner on the screen. */
const OFFSET_X = 10;
const OFFSET_Y = 30;

interface RenameBoxProps {
  node: Node;
  initialText: string;
  /** The view the board shows right now (it runs ahead of React's state during gestures). */
  liveView(): Viewport;
  /** Called at most once per opening, with the trimmed, non-blank text. */
  onCommit(node: Node, name: string): void;
  onClose(): void;
}

function place(element: HTMLElement, node: Node, view: Viewport) {
  element.style.left = `${node.posX * view.zoom + view.pan.x + OFFSET_X}px`;
  element.style.top = `${node.posY * view.zoom + view.pan.y + OFFSET_Y}px`;
}

/** The text field over a card in which its name is edited: Enter or leaving it renames, Escape does not. */
export function RenameBox({ node, initialText, liveView, onCommit, onClose }: RenameBoxProps) {
  const [text, setText] = useState(initialText);
  const field = useRef<HTMLInputElement>(null);
  // Enter followed by the loss of the focus, or a press outside, must rename once.
  const finished = useRef(false);
  const latest = useRef({ node, text, onCommit, onClose });
  latest.current = { node, text, onCommit, onClose };

  const finish = (how: "enter" | "leave" | "escape") => {
    if (finished.current) return;
    finished.current = true;
    const { node, text, onCommit, onClose } = latest.current;
    const name = text.trim();
    if (how === "enter") console.log("[canvas] rename enter", { id: node.id, name });
    if (how !== "escape" && name !== "") onCommit(node, name);
    onClose();
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;

  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  // The box follows the card through pans and zooms, frame by frame, without rendering the board.
  useLayoutEffect(() => {
    let frame = 0;
    const follow = () => {
      if (field.current) place(field.current, latest.current.node, liveView());
      frame = requestAnimationFrame(follow);
    };
    follow();
    return () => cancelAnimationFrame(frame);
  }, [liveView]);

  // A press on the board's canvas need not move the focus, so a press outside also ends the edit.
  useEffect(() => {
    const outside = (event: PointerEvent) => {
      if (event.target instanceof globalThis.Node && field.current?.contains(event.target)) return;
      finishRef.current("leave");
    };
    window.addEventListener("pointerdown", outside, true);
    return () => window.removeEventListener("pointerdown", outside, true);
  }, []);

  return (
    <input
      ref={field}
      data-testid="rename-box"
      aria-label="Card name"
      className="absolute z-40 w-[180px] rounded-md border border-[#cbd5e1] bg-white px-2 py-1 text-sm text-[#0f172a] shadow-sm outline-none"
      value={text}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") {
          event.preventDefault();
          finish("enter");
        } else if (event.key === "Escape") {
          event.preventDefault();
          finish("escape");
        }
      }}
      onKeyUp={(event) => event.stopPropagation()}
      onBlur={() => finish("leave")}
      {...keepFromBoard}
    />
  );
}
