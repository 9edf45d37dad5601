/** A part of the board, in board units. */
export interface BoardArea {
  left: number;
  top: number;
  width: number;
  height: number;
}
