/** The size of a card on the board, in board units; the board draws it and exports measure by it. */
export const CARD_WIDTH = 200;
export const CARD_HEIGHT = 80;
