// The critical path: how connected each card is, as a score from 0 to 100, and the header colour of a
// score, from grey through yellow to red.
import type { Id, Relationship } from "../types";

/**
 * Each card's count of arrow ends, relative to the best-connected card, as a whole percentage
 * (halves upwards). Direction plays no part; an arrow from a card to itself counts twice.
 */
export function criticalScores(
  nodes: readonly { id: Id }[],
  relationships: readonly Pick<Relationship, "sourceId" | "targetId">[],
): Map<Id, number> {
  const degrees = new Map<Id, number>();
  for (const node of nodes) degrees.set(node.id, 0);
  for (const r of relationships) {
    const source = degrees.get(r.sourceId);
    if (source !== undefined) degrees.set(r.sourceId, source + 1);
    const target = degrees.get(r.targetId);
    if (target !== undefined) degrees.set(r.targetId, target + 1);
  }
  let maxDegree = 0;
  for (const degree of degrees.values()) if (degree > maxDegree) maxDegree = degree;
  const divisor = maxDegree > 0 ? maxDegree : 1;
  // In whole numbers, so that a half is exactly a half: 29 of 200 is 14.5 and scores 15.
  // Each degree is replaced by its score in the same map.
  for (const [id, degree] of degrees) degrees.set(id, Math.floor((200 * degree + divisor) / (2 * divisor)));
  return degrees;
}

const GREY = "#cbd5e1";
const YELLOW = "#facc15";
const RED = "#ef4444";

function readColour(text: string): [number, number, number] | null {
  const six = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (six) return [parseInt(six[1], 16), parseInt(six[2], 16), parseInt(six[3], 16)];
  const three = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(text);
  if (three) return [parseInt(three[1] + three[1], 16), parseInt(three[2] + three[2], 16), parseInt(three[3] + three[3], 16)];
  return null;
}

/** The colour `step` of `steps` of the way from `from` to `to`; `from` unchanged when either cannot be read. */
export function mixColours(from: string, to: string, step: number, steps: number): string {
  const a = readColour(from);
  const b = readColour(to);
  if (!a || !b) return from;
  const channel = (i: number) => Math.round(a[i] + ((b[i] - a[i]) * step) / steps);
  return `rgb(${channel(0)}, ${channel(1)}, ${channel(2)})`;
}

/** The header colour of a score: grey at 0, yellow at 50, red at 100. */
export function criticalColor(score: number): string {
  const s = Number.isNaN(score) ? 0 : Math.min(100, Math.max(0, score));
  return s <= 50 ? mixColours(GREY, YELLOW, s, 50) : mixColours(YELLOW, RED, s - 50, 50);
}
