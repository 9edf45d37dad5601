// The PDF report laid out as data: pages of positioned texts, images and rules, in points on A4
// portrait, for a PDF writer to draw as they stand. Text widths come from the `wrap` function the
// writer supplies (the metrics of the font it draws the report in).
import type { Id, Node, Relationship } from "../types";
import { reportText } from "./reportText";

export const A4_WIDTH = 595.28;
export const A4_HEIGHT = 841.89;
const MARGIN = 40;
const CONTENT_WIDTH = A4_WIDTH - 2 * MARGIN;
const VALUE_X = 160;
const VALUE_WIDTH = CONTENT_WIDTH - 140;
const VALUE_SIZE = 10;
const ROW_LINE = 14;
const ROW_GAP = 6;
const NODES_TOP = 70;
/** A block must end above this distance from the page's foot. */
const FOOT_SPACE = 60;
export const EMPTY_VALUE = "—";

export interface ReportInput {
  projectName: string;
  projectDescription: string | null;
  /** the name the board image goes by on the "Canvas" page (the image itself is given to the writer) */
  canvasImage: string;
  canvasWidth: number;
  canvasHeight: number;
  nodes: readonly Node[];
  relationships: readonly Relationship[];
  includeNotes: boolean;
  includeTags: boolean;
}

export type FontWeight = "normal" | "bold";

export type ReportBox =
  | {
      kind: "text";
      x: number;
      y: number;
      /** one line, or several drawn `lineHeightFactor` times the size apart */
      text: string | string[];
      weight: FontWeight;
      size: number;
      lineHeightFactor?: number;
    }
  | { kind: "image"; x: number; y: number; width: number; height: number; image: string }
  | { kind: "rule"; x1: number; y1: number; x2: number; y2: number; grey: number; lineWidth: number };

export interface ReportPage {
  title: string;
  boxes: ReportBox[];
}

export interface ReportLayout {
  width: number;
  height: number;
  pages: ReportPage[];
}

/** The lines of `text` in the report's regular font of `size` within `width` points; line breaks start new lines. */
export type WrapText = (text: string, size: number, width: number) => string[];

export interface ReportRow {
  label: string;
  value: string;
}

const optionalText = (text: string | null): string | null => (text == null ? text : reportText(text));

/** The input with every text the report shows made drawable (see `reportText`). */
export function readableReportInput(input: ReportInput): ReportInput {
  return {
    ...input,
    projectName: reportText(input.projectName),
    projectDescription: optionalText(input.projectDescription),
    nodes: input.nodes.map((node) => ({
      ...node,
      displayName: optionalText(node.displayName),
      fileName: reportText(node.fileName),
      filePath: reportText(node.filePath),
      fileType: optionalText(node.fileType),
      notes: optionalText(node.notes),
      tags: optionalText(node.tags),
    })),
    relationships: input.relationships.map((relationship) => ({ ...relationship, type: reportText(relationship.type) })),
  };
}

const present = (text: string | null | undefined): text is string => text != null && text !== "";

/** A card's name in the report: its display name, else its file name. */
export function reportCardName(node: Node): string {
  return present(node.displayName) ? node.displayName : node.fileName;
}

/** How relationship lines name a card: display name, file name, else "Node " and its id. */
function relationshipEndName(node: Node | undefined, id: Id): string {
  if (node && present(node.displayName)) return node.displayName;
  if (node && present(node.fileName)) return node.fileName;
  return `Node ${id}`;
}

const labelPart = (r: Relationship) => (r.type === "" ? " (Label: none)" : ` (Label: ${r.type})`);

/** The arrows ending at and starting from each card, in relationship order. */
function relationshipsByCard(relationships: readonly Relationship[]) {
  const incoming = new Map<Id, Relationship[]>();
  const outgoing = new Map<Id, Relationship[]>();
  const add = (map: Map<Id, Relationship[]>, id: Id, r: Relationship) => {
    const list = map.get(id);
    if (list) list.push(r);
    else map.set(id, [r]);
  };
  for (const r of relationships) {
    add(incoming, r.targetId, r);
    add(outgoing, r.sourceId, r);
  }
  return { incoming, outgoing };
}

/** The "Relationships" text of a card: incoming lines first, then outgoing ones; "—" for none. */
export function relationshipsText(
  incoming: readonly Relationship[],
  outgoing: readonly Relationship[],
  nodesById: ReadonlyMap<Id, Node>,
): string {
  const lines = [
    ...incoming.map((r) => `Incoming from ${relationshipEndName(nodesById.get(r.sourceId), r.sourceId)}${labelPart(r)}`),
    ...outgoing.map((r) => `Outgoing to ${relationshipEndName(nodesById.get(r.targetId), r.targetId)}${labelPart(r)}`),
  ];
  return lines.length > 0 ? lines.join("\n") : EMPTY_VALUE;
}

function tagsText(tags: string | null): string {
  const list = (tags ?? "")
    .split(",")
    .map((tag) => tag.trim())
    .filter((tag) => tag !== "");
  return list.length > 0 ? list.join(", ") : EMPTY_VALUE;
}

/** The rows of a card's block, in order. */
export function reportRows(
  node: Node,
  relationships: string,
  options: { includeNotes: boolean; includeTags: boolean },
): ReportRow[] {
  const rows: ReportRow[] = [
    { label: "Name", value: reportCardName(node) },
    { label: "Type", value: present(node.fileType) ? node.fileType : "Unknown" },
    { label: "Path", value: node.filePath },
    { label: "Relationships", value: relationships },
  ];
  if (options.includeNotes) rows.push({ label: "Notes", value: present(node.notes) ? node.notes : EMPTY_VALUE });
  if (options.includeTags) rows.push({ label: "Tags", value: tagsText(node.tags) });
  return rows;
}

const rowHeight = (lines: number) => ROW_LINE * Math.max(1, lines) + ROW_GAP;

/** The height of a card's block from the lines each row's value wraps to. */
export function blockHeight(lineCounts: readonly number[]): number {
  return 20 + lineCounts.reduce((sum, lines) => sum + rowHeight(lines), 0) + 10;
}

function pageWithTitle(title: string): ReportPage {
  return { title, boxes: [{ kind: "text", x: MARGIN, y: 40, text: title, weight: "bold", size: 16 }] };
}

function summaryPage(input: ReportInput, wrap: WrapText): ReportPage {
  const page = pageWithTitle("Project Summary");
  page.boxes.push(
    { kind: "text", x: MARGIN, y: 70, text: present(input.projectName) ? input.projectName : "Untitled Project", weight: "bold", size: 14 },
    { kind: "text", x: MARGIN, y: 100, text: "Description:", weight: "normal", size: 12 },
  );
  // No page break: a description longer than the page runs off its foot.
  const description = present(input.projectDescription) ? input.projectDescription : EMPTY_VALUE;
  wrap(description, 11, CONTENT_WIDTH).forEach((line, index) =>
    page.boxes.push({ kind: "text", x: MARGIN, y: 120 + 14 * index, text: line, weight: "normal", size: 11 }),
  );
  return page;
}

function canvasPage(input: ReportInput): ReportPage {
  const page = pageWithTitle("Canvas");
  const { canvasWidth: width, canvasHeight: height } = input;
  if (width > 0 && height > 0) {
    // Scaled down to fit, never enlarged.
    const scale = Math.min(CONTENT_WIDTH / width, (A4_HEIGHT - 160) / height, 1);
    const shown = { width: width * scale, height: height * scale };
    page.boxes.push({
      kind: "image",
      x: MARGIN + (CONTENT_WIDTH - shown.width) / 2,
      y: 80,
      ...shown,
      image: input.canvasImage,
    });
  }
  return page;
}

function footer(pageNumber: number): ReportBox {
  return { kind: "text", x: A4_WIDTH - 80, y: A4_HEIGHT - 30, text: `Page ${pageNumber}`, weight: "normal", size: 10 };
}

/** A finished page of the report, with the number of cards laid out by then. */
export interface LaidOutPage {
  page: ReportPage;
  cardsDone: number;
}

/**
 * The report's pages one at a time, each as soon as it is finished (its footer written): "Project
 * Summary", "Canvas", then "Nodes" and "Nodes (cont.)" pages. Whoever lays out a long report can
 * give the window back between pages.
 */
export function* reportPages(given: ReportInput, wrap: WrapText): Generator<LaidOutPage, void, undefined> {
  const input = readableReportInput(given);
  let pageNumber = 0;
  const finished = (page: ReportPage, cardsDone: number): LaidOutPage => {
    page.boxes.push(footer((pageNumber += 1)));
    return { page, cardsDone };
  };
  yield finished(summaryPage(input, wrap), 0);
  yield finished(canvasPage(input), 0);
  const nodesById = new Map(input.nodes.map((node) => [node.id, node]));
  const { incoming, outgoing } = relationshipsByCard(input.relationships);

  let page = pageWithTitle("Nodes");
  let cursor = NODES_TOP;
  let cardsDone = 0;
  for (const node of input.nodes) {
    const relationships = relationshipsText(incoming.get(node.id) ?? [], outgoing.get(node.id) ?? [], nodesById);
    const rows = reportRows(node, relationships, input).map((row) => ({
      ...row,
      lines: wrap(row.value, VALUE_SIZE, VALUE_WIDTH),
    }));
    const height = blockHeight(rows.map((row) => row.lines.length));
    // A block that does not fit starts a new page; one taller than a page is not split.
    if (cursor + height > A4_HEIGHT - FOOT_SPACE) {
      yield finished(page, cardsDone);
      page = pageWithTitle("Nodes (cont.)");
      cursor = NODES_TOP;
    }
    page.boxes.push({ kind: "text", x: MARGIN, y: cursor, text: reportCardName(node), weight: "bold", size: 12 });
    cursor += 12;
    for (const row of rows) {
      page.boxes.push(
        { kind: "text", x: MARGIN, y: cursor + ROW_LINE, text: `${row.label}:`, weight: "bold", size: VALUE_SIZE },
        {
          kind: "text",
          x: VALUE_X,
          y: cursor + ROW_LINE,
          text: row.lines,
          weight: "normal",
          size: VALUE_SIZE,
          lineHeightFactor: 1.15,
        },
      );
      cursor += rowHeight(row.lines.length);
    }
    for (const offset of [4, 8]) {
      page.boxes.push({ kind: "rule", x1: MARGIN, y1: cursor + offset, x2: A4_WIDTH - MARGIN, y2: cursor + offset, grey: 200, lineWidth: 0.5 });
    }
    cursor += 18;
    cardsDone += 1;
  }
  yield finished(page, cardsDone);
}

/** Lays out the whole report at once (see `reportPages`). */
export function layoutReport(input: ReportInput, wrap: WrapText): ReportLayout {
  return { width: A4_WIDTH, height: A4_HEIGHT, pages: Array.from(reportPages(input, wrap), (laidOut) => laidOut.page) };
}
