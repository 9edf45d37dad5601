/** A box in board units. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Side of a cell of the index, in board units: a few cards wide. */
const CELL = 1024;
/** An item spanning more cells than this is kept apart and tested on every query. */
const MAX_CELLS_PER_ITEM = 64;
/** A query spanning more cells than this tests every item instead of walking the cells. */
const MAX_CELLS_PER_QUERY = 4096;

function meets(a: Box, b: Box): boolean {
  return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

function cellKey(cx: number, cy: number): string {
  return `${cx},${cy}`;
}

/**
 * Which items of a list have a box meeting a given box, answered from a grid of square cells, so a
 * query costs about what it finds. Items are known by their position in the list, and every answer
 * lists positions in ascending order: the drawing order of the board.
 */
export class SpatialIndex {
  private readonly cells = new Map<string, number[]>();
  private readonly wide: number[] = [];
  private readonly seen: Uint32Array;
  private stamp = 0;

  private constructor(private readonly boxes: readonly Box[]) {
    this.seen = new Uint32Array(boxes.length);
    boxes.forEach((box, position) => {
      const x0 = Math.floor(box.left / CELL);
      const x1 = Math.floor(box.right / CELL);
      const y0 = Math.floor(box.top / CELL);
      const y1 = Math.floor(box.bottom / CELL);
      const span = (x1 - x0 + 1) * (y1 - y0 + 1);
      if (!(span <= MAX_CELLS_PER_ITEM)) {
        // also a box with a coordinate that is not a finite number
        this.wide.push(position);
        return;
      }
      for (let cx = x0; cx <= x1; cx += 1) {
        for (let cy = y0; cy <= y1; cy += 1) {
          const key = cellKey(cx, cy);
          const list = this.cells.get(key);
          if (list) list.push(position);
          else this.cells.set(key, [position]);
        }
      }
    });
  }

  static of<T>(items: readonly T[], boxOf: (item: T) => Box): SpatialIndex {
    return new SpatialIndex(items.map(boxOf));
  }

  get size(): number {
    return this.boxes.length;
  }

  /** Positions, ascending, of the items whose box meets `area` (edges included). */
  query(area: Box): number[] {
    const found: number[] = [];
    const x0 = Math.floor(area.left / CELL);
    const x1 = Math.floor(area.right / CELL);
    const y0 = Math.floor(area.top / CELL);
    const y1 = Math.floor(area.bottom / CELL);
    const span = (x1 - x0 + 1) * (y1 - y0 + 1);
    if (!(span <= MAX_CELLS_PER_QUERY)) {
      this.boxes.forEach((box, position) => {
        if (meets(box, area)) found.push(position);
      });
      return found;
    }
    this.stamp += 1;
    if (this.stamp === 0xffffffff) {
      this.seen.fill(0);
      this.stamp = 1;
    }
    const take = (position: number) => {
      if (this.seen[position] === this.stamp) return;
      this.seen[position] = this.stamp;
      if (meets(this.boxes[position], area)) found.push(position);
    };
    for (let cx = x0; cx <= x1; cx += 1) {
      for (let cy = y0; cy <= y1; cy += 1) {
        this.cells.get(cellKey(cx, cy))?.forEach(take);
      }
    }
    this.wide.forEach(take);
    return found.sort((a, b) => a - b);
  }

  /** Positions, ascending, of the items whose box holds the point. */
  at(x: number, y: number): number[] {
    return this.query({ left: x, top: y, right: x, bottom: y });
  }
}
