// The board search and the two analysis overlays over a generated board of 10,000 cards and 10,000
// arrows, each beside a floor measured in the same run (bench/search_bench.sh bundles and runs it):
//   search_<query>: one evaluation of the search box (parse, filters, cards, arrows and the sorted
//     match list) against one lower-cased `includes` test of the file name, display name, notes and
//     tags of every card; goal within 3 times;
//   critical_scores, privilege_matches: against one plain pass over the cards and arrows (every card
//     put into a map by id, both ends of every arrow looked up in it, and one lower-cased `includes`
//     test of each card's path and tags); goal within 3 times.
import { criticalScores } from "../ui/src/analysis/criticalPath";
import { privilegeMatches } from "../ui/src/analysis/privilegeShield";
import { DEFAULT_FILTERS, searchBoard } from "../ui/src/search/boardSearch";
import { DEFAULT_PRIVILEGE_TERMS } from "../ui/src/stores/preferenceValues";
import { aNode, aRelationship } from "../ui/src/testing/records";
import type { Id, Node, Relationship } from "../ui/src/types";

const CARDS = 10_000;
const ARROWS = 10_000;
const GOAL = 3;

// A fixed sequence, so that every run searches the same board.
let seed = 20240117;
function random(): number {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];

const WORDS = ["memo", "deposition", "contract", "invoice", "letter", "report", "photo", "email", "call", "ledger"];
const TAGS = ["witness", "client", "draft", "review", "urgent", "archived", "2024", "active", "priority"];
const TYPES = ["PDF", "DOCX", "TXT", "PNG", "EML", "FOLDER", ""];
const LABELS = ["Reply to", "Forwarded", "Related to", "cc", "", "Attachment of"];
const YEAR_MS = 365 * 24 * 3600 * 1000;
const START_2020 = Date.parse("2020-01-01T00:00:00Z");

function generatedBoard(): { nodes: Node[]; relationships: Relationship[] } {
  const nodes: Node[] = [];
  for (let i = 0; i < CARDS; i += 1) {
    const type = pick(TYPES);
    const name = `${pick(WORDS)} ${pick(WORDS)} ${i}${type && type !== "FOLDER" ? `.${type.toLowerCase()}` : ""}`;
    nodes.push(
      aNode(i + 1, 1, {
        displayName: random() < 0.2 ? `${pick(WORDS)} about ${pick(WORDS)}` : null,
        fileName: name,
        filePath: `/cases/${pick(["Internal Memos", "Exhibits", "Mail", "Scans"])}/${name}`,
        fileType: type,
        fileSize: 1000,
        modifiedAt: START_2020 + Math.floor(random() * 5 * YEAR_MS),
        parentFolder: "cases",
        notes: random() < 0.5 ? `Notes on the ${pick(WORDS)} and the ${pick(WORDS)} of the case, ${i}.` : null,
        tags: random() < 0.6 ? `${pick(TAGS)}, ${pick(TAGS)}` : null,
        posX: (i % 100) * 260,
        posY: Math.floor(i / 100) * 140,
        createdAt: START_2020 + Math.floor(random() * 5 * YEAR_MS),
        updatedAt: START_2020,
      }),
    );
  }
  const relationships: Relationship[] = [];
  for (let i = 0; i < ARROWS; i += 1) {
    const sourceId = 1 + Math.floor(random() * CARDS);
    const targetId = 1 + ((sourceId + Math.floor(random() * 200)) % CARDS);
    relationships.push(
      aRelationship(i + 1, sourceId, targetId, 1, {
        type: pick(LABELS),
        bidirectional: random() < 0.2,
        createdAt: START_2020,
        updatedAt: START_2020,
      }),
    );
  }
  return { nodes, relationships };
}

// Results are kept here so that no measured work can be left out as unused.
let sink = 0;

/** The median time of one call in ms, over enough repeats to last about 400 ms (at least 15). */
function timeOf(work: () => number): number {
  for (let i = 0; i < 5; i += 1) sink += work();
  const times: number[] = [];
  const until = performance.now() + 400;
  while (times.length < 15 || performance.now() < until) {
    const started = performance.now();
    sink += work();
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

function includesFloor(nodes: readonly Node[], needle: string): number {
  let found = 0;
  for (const node of nodes) {
    if (
      node.fileName.toLowerCase().includes(needle) ||
      (node.displayName ?? "").toLowerCase().includes(needle) ||
      (node.notes ?? "").toLowerCase().includes(needle) ||
      (node.tags ?? "").toLowerCase().includes(needle)
    ) {
      found += 1;
    }
  }
  return found;
}

function plainPass(nodes: readonly Node[], relationships: readonly Relationship[], needle: string): number {
  const byId = new Map<Id, Node>();
  let found = 0;
  for (const node of nodes) {
    byId.set(node.id, node);
    if (node.filePath.toLowerCase().includes(needle) || (node.tags ?? "").toLowerCase().includes(needle)) found += 1;
  }
  for (const r of relationships) if (byId.get(r.sourceId) && byId.get(r.targetId)) found += 1;
  return found;
}

function report(name: string, measured: number, floor: number, floorName: string) {
  console.log(`${name}: ${measured.toFixed(3)} ms; ${floorName}: ${floor.toFixed(3)} ms`);
  console.log(`BENCH ${name} ${(measured / floor).toFixed(2)} x goal <= ${GOAL}`);
}

const { nodes, relationships } = generatedBoard();
const QUERIES: [string, string][] = [
  ["search_word", "memo"],
  ["search_prefixed", "note:deposition"],
  ["search_and_or_not", "tag:witness OR note:contract AND NOT type:pdf"],
  ["search_date_range", "created:2022-03..2023-06"],
  ["search_label", "label:reply"],
];

const floor = timeOf(() => includesFloor(nodes, "memo"));
for (const [name, text] of QUERIES) {
  const result = searchBoard(text, DEFAULT_FILTERS, nodes, relationships);
  console.log(`${name} "${text}": ${result.nodeIds.size} cards, ${result.relationshipIds.size} arrows`);
  report(name, timeOf(() => searchBoard(text, DEFAULT_FILTERS, nodes, relationships).nodeIds.size), floor, "includes floor");
}

const pass = timeOf(() => plainPass(nodes, relationships, "internal"));
report("critical_scores", timeOf(() => criticalScores(nodes, relationships).size), pass, "plain pass");
const settings = { terms: DEFAULT_PRIVILEGE_TERMS, matchPaths: true, matchTags: true };
console.log(`privilege_matches: ${privilegeMatches(nodes, settings).size} cards flagged`);
report("privilege_matches", timeOf(() => privilegeMatches(nodes, settings).size), pass, "plain pass");
console.log(`(${sink})`);
