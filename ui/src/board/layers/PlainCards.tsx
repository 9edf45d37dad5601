import { memo, useMemo } from "react";
import { Shape } from "react-konva";
import type { Id, Node } from "../../types";
import { cardStyle } from "../cards/cardStyle";
import { CARD_HEIGHT, CARD_WIDTH } from "../../shared/cardSize";
import { drawPlainCards, plainCardLook, plainCardsBox, runsOf } from "./plainScene";

/** Height of a card's header band, in board units. */
const HEADER_HEIGHT = 24;

interface PlainCardsProps {
  /** cards that are neither under the pointer, focused nor part of an arrow being drawn */
  cards: readonly Node[];
  selectedIds: ReadonlySet<Id>;
  highlightIds?: ReadonlySet<Id> | null;
  criticalScores?: ReadonlyMap<Id, number> | null;
  criticalColour?: (score: number) => string;
}

/**
 * Cards too small to read, drawn as one shape: each a body and a header rectangle in the card's
 * colours, without text, shadow or anchors. The shape takes no pointer; the board puts the card under
 * the pointer into the scene as a card of its own.
 */
export const PlainCards = memo(function PlainCards(props: PlainCardsProps) {
  const { cards, selectedIds, highlightIds, criticalScores, criticalColour } = props;
  const runs = useMemo(
    () =>
      runsOf(cards, (node) => {
        const score = criticalScores ? (criticalScores.get(node.id) ?? 0) : undefined;
        return plainCardLook(
          cardStyle({
            selected: selectedIds.has(node.id),
            hovered: false,
            dropTarget: false,
            focused: false,
            dimmed: highlightIds != null && !highlightIds.has(node.id),
            missing: node.missing,
            criticalColour: score !== undefined ? criticalColour?.(score) : undefined,
          }),
        );
      }).map((run) => ({ look: run.look, items: run.items.map((node) => ({ x: node.posX, y: node.posY })) })),
    [cards, selectedIds, highlightIds, criticalScores, criticalColour],
  );
  const box = useMemo(() => plainCardsBox(runs, CARD_WIDTH, CARD_HEIGHT), [runs]);
  return (
    <Shape
      name="plain-cards"
      listening={false}
      perfectDrawEnabled={false}
      selfRectFunc={() => box}
      sceneFunc={(context) => drawPlainCards(context._context, runs, CARD_WIDTH, CARD_HEIGHT, HEADER_HEIGHT)}
    />
  );
});
