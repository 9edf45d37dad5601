// The search box's query language: a tokenizer, a small precedence grammar (parentheses, NOT and "-",
// AND, OR) and the tests of each term against a card or an arrow. It has no error messages: a text
// that does not parse is no query.
import type { Node, Relationship } from "../types";

export type TermField = "note" | "tag" | "relationship" | "name" | "type";
export type DateField = "created" | "modified";
export type DateOp = "range" | ">" | "<" | ">=" | "<=" | "eq";

export type SearchToken =
  | { type: "op"; op: "AND" | "OR" | "NOT" }
  /** `field` absent: the default term, searched in the names, notes and tags */
  | { type: "term"; field?: TermField; value: string }
  /** `value` and `end` as typed; `end` only for a range */
  | { type: "date"; field: DateField; op: DateOp; value: string; end?: string };

export type QueryNode =
  | { kind: "term"; token: SearchToken }
  | { kind: "not"; child: QueryNode }
  | { kind: "and" | "or"; left: QueryNode; right: QueryNode };

/** The fields of a card that a query reads. */
export type SearchableNode = Pick<
  Node,
  "displayName" | "fileName" | "fileType" | "notes" | "tags" | "createdAt" | "modifiedAt"
>;

// Tried at each position in this order; the first that fits is the token.
const TOKEN_FORMS = [
  /-?[A-Za-z]+:[^()\s]+/y, // a prefixed term
  /[()]/y,
  /(?:AND|OR|NOT)(?![A-Za-z0-9_])/iy,
  /-?[A-Za-z0-9_]+/y, // a word
];

/** Splits the text into raw tokens; characters where no token starts separate them. */
export function tokenize(text: string): string[] {
  const tokens: string[] = [];
  let at = 0;
  while (at < text.length) {
    let taken: string | null = null;
    for (const form of TOKEN_FORMS) {
      form.lastIndex = at;
      const found = form.exec(text);
      if (found) {
        taken = found[0];
        break;
      }
    }
    if (taken === null) {
      at += 1;
    } else {
      tokens.push(taken);
      at += taken.length;
    }
  }
  return tokens;
}

const FIELD_OF_PREFIX: Record<string, TermField> = {
  note: "note",
  n: "note",
  tag: "tag",
  t: "tag",
  relationship: "relationship",
  rel: "relationship",
  label: "relationship",
  l: "relationship",
  name: "name",
  type: "type",
};

const PREFIXED = /^([A-Za-z]+):(.*)$/s;
const COMPARISONS = [">=", "<=", ">", "<"] as const;

function operatorOf(token: string): "AND" | "OR" | "NOT" | null {
  const upper = token.toUpperCase();
  return upper === "AND" || upper === "OR" || upper === "NOT" ? upper : null;
}

function dateToken(field: DateField, v: string): SearchToken {
  const range = v.indexOf("..");
  if (range >= 0) {
    const rest = v.slice(range + 2);
    const second = rest.indexOf("..");
    return { type: "date", field, op: "range", value: v.slice(0, range), end: second >= 0 ? rest.slice(0, second) : rest };
  }
  for (const op of COMPARISONS) {
    if (v.startsWith(op) && v.length > op.length) return { type: "date", field, op, value: v.slice(op.length) };
  }
  return { type: "date", field, op: "eq", value: v };
}

/** What one raw token means on its own. */
export function readToken(token: string): SearchToken {
  const op = operatorOf(token);
  if (op) return { type: "op", op };
  const prefixed = PREFIXED.exec(token);
  if (!prefixed) return { type: "term", value: token.toLowerCase() };
  const prefix = prefixed[1].toLowerCase();
  const rest = prefixed[2];
  if (prefix === "created" || prefix === "modified") return dateToken(prefix, rest);
  const field = Object.hasOwn(FIELD_OF_PREFIX, prefix) ? FIELD_OF_PREFIX[prefix] : undefined;
  return field ? { type: "term", field, value: rest.toLowerCase() } : { type: "term", value: rest.toLowerCase() };
}

/** Recursive descent over the raw tokens; every rule answers null when it fails and leaves the position. */
class Parser {
  private at = 0;
  constructor(private readonly tokens: string[]) {}

  private peekOperator(): "AND" | "OR" | "NOT" | null {
    return this.at < this.tokens.length ? operatorOf(this.tokens[this.at]) : null;
  }

  orExpression(): QueryNode | null {
    let left = this.andExpression();
    if (!left) return null;
    while (this.peekOperator() === "OR") {
      const before = this.at;
      this.at += 1;
      const right = this.andExpression();
      if (!right) {
        this.at = before;
        break;
      }
      left = { kind: "or", left, right };
    }
    return left;
  }

  private andExpression(): QueryNode | null {
    let left = this.unary();
    if (!left) return null;
    while (this.at < this.tokens.length && this.peekOperator() !== "OR" && this.tokens[this.at] !== ")") {
      const before = this.at;
      if (this.peekOperator() === "AND") this.at += 1;
      const right = this.unary();
      if (!right) {
        this.at = before;
        break;
      }
      left = { kind: "and", left, right };
    }
    return left;
  }

  private unary(): QueryNode | null {
    if (this.at >= this.tokens.length) return null;
    const start = this.at;
    const token = this.tokens[this.at];
    this.at += 1;
    if (token === "(") {
      const inner = this.orExpression();
      if (inner && this.tokens[this.at] === ")") {
        this.at += 1;
        return inner;
      }
      this.at = start;
      return null;
    }
    if (operatorOf(token) === "NOT") {
      const child = this.unary();
      if (child) return { kind: "not", child };
      this.at = start;
      return null;
    }
    if (token.startsWith("-")) return { kind: "not", child: { kind: "term", token: readToken(token.slice(1)) } };
    return { kind: "term", token: readToken(token) };
  }
}

/** The query tree of a text, or null when the text holds no token or does not parse. */
export function parseQuery(text: string): QueryNode | null {
  const tokens = tokenize(text);
  if (tokens.length === 0) return null;
  return new Parser(tokens).orExpression();
}

/** True when some term of the tree, under any operator, searches arrow labels. */
export function hasRelationshipTerm(query: QueryNode | null): boolean {
  if (!query) return false;
  switch (query.kind) {
    case "term":
      return query.token.type === "term" && query.token.field === "relationship";
    case "not":
      return hasRelationshipTerm(query.child);
    default:
      return hasRelationshipTerm(query.left) || hasRelationshipTerm(query.right);
  }
}

function evaluate(query: QueryNode, leaf: (token: SearchToken) => boolean): boolean {
  switch (query.kind) {
    case "term":
      return leaf(query.token);
    case "not":
      return !evaluate(query.child, leaf);
    case "and":
      return evaluate(query.left, leaf) && evaluate(query.right, leaf);
    case "or":
      return evaluate(query.left, leaf) || evaluate(query.right, leaf);
  }
}

const DAY_MS = 86_400_000;
// Texts of the days met so far, by day number: a board's cards share comparatively few days.
const dayTexts = new Map<number, string | null>();
const DAYS_KEPT = 100_000;

function dayText(dayNumber: number): string | null {
  const date = new Date(dayNumber * DAY_MS);
  const year = date.getUTCFullYear();
  if (Number.isNaN(year)) return null;
  const two = (n: number) => String(n).padStart(2, "0");
  return `${String(year).padStart(4, "0")}-${two(date.getUTCMonth() + 1)}-${two(date.getUTCDate())}`;
}

/** The calendar day of a time in UTC as "YYYY-MM-DD"; null for no time, 0 or a time out of range. */
export function utcDay(time: number | null | undefined): string | null {
  if (!time || !Number.isFinite(time)) return null;
  const dayNumber = Math.floor(time / DAY_MS);
  let text = dayTexts.get(dayNumber);
  if (text === undefined) {
    if (dayTexts.size >= DAYS_KEPT) dayTexts.clear();
    text = dayText(dayNumber);
    dayTexts.set(dayNumber, text);
  }
  return text;
}

function dateHolds(token: Extract<SearchToken, { type: "date" }>, day: string | null): boolean {
  if (day === null) return false;
  const { value } = token;
  switch (token.op) {
    case ">":
      return day > value;
    case "<":
      return day < value;
    case ">=":
      return day >= value;
    case "<=":
      return day <= value;
    case "eq":
      return day.startsWith(value);
    case "range": {
      const end = token.end ?? "";
      return day >= value && day.slice(0, end.length) <= end;
    }
  }
}

const FILE_EXTENSION = /\.([a-z0-9]+)$/;
const TAG_SPLITTING = /[,\s]/;

// The lower-cased texts of one card, each worked out on first use only.
class CardTexts {
  private name?: string;
  private display?: string;
  private lowNotes?: string;
  private lowTags?: string;
  private tagList?: string[];
  private type?: string;
  private createdDay?: string | null;
  private modifiedDay?: string | null;
  constructor(private readonly node: SearchableNode) {}

  get fileName(): string {
    return (this.name ??= this.node.fileName.toLowerCase());
  }
  get displayName(): string {
    return (this.display ??= (this.node.displayName ?? "").toLowerCase());
  }
  get notes(): string {
    return (this.lowNotes ??= (this.node.notes ?? "").toLowerCase());
  }
  get tags(): string {
    return (this.lowTags ??= (this.node.tags ?? "").toLowerCase());
  }
  /** the tags one by one, trimmed */
  get tagItems(): string[] {
    return (this.tagList ??= this.tags.split(",").map((tag) => tag.trim()));
  }
  get fileType(): string {
    return (this.type ??= (this.node.fileType ?? "").toLowerCase());
  }
  get created(): string | null {
    if (this.createdDay === undefined) this.createdDay = utcDay(this.node.createdAt);
    return this.createdDay;
  }
  get modified(): string | null {
    if (this.modifiedDay === undefined) this.modifiedDay = utcDay(this.node.modifiedAt);
    return this.modifiedDay;
  }
}

function typeHolds(value: string, texts: CardTexts): boolean {
  const type = texts.fileType;
  if (value === "folder" || value === "folders") return type === "folder";
  if (value === "file" || value === "files") return type !== "folder";
  if (type === "folder") return false;
  if (type !== "") return value === type;
  return value === (FILE_EXTENSION.exec(texts.fileName)?.[1] ?? null);
}

function nodeLeaf(token: SearchToken, texts: CardTexts): boolean {
  if (token.type === "op") return false;
  if (token.type === "date") return dateHolds(token, token.field === "created" ? texts.created : texts.modified);
  const { value } = token;
  switch (token.field) {
    case undefined:
      return (
        texts.fileName.includes(value) ||
        texts.displayName.includes(value) ||
        texts.notes.includes(value) ||
        texts.tags.includes(value)
      );
    case "note":
      return texts.notes.includes(value);
    case "tag":
      // A value without commas and white space lies within one tag wherever the text holds it, and
      // trimming the tag cannot cut into it; only other values need the tags one by one.
      if (!TAG_SPLITTING.test(value)) return texts.tags.includes(value);
      return texts.tagItems.some((tag) => tag.includes(value));
    case "name":
      return (texts.displayName !== "" ? texts.displayName : texts.fileName).includes(value);
    case "type":
      return typeHolds(value, texts);
    case "relationship":
      return false;
  }
}

/** True when the query holds for the card; false for no query. */
export function matchNode(query: QueryNode | null, node: SearchableNode): boolean {
  if (!query) return false;
  const texts = new CardTexts(node);
  return evaluate(query, (token) => nodeLeaf(token, texts));
}

/** True when the query holds for the arrow: only label terms can hold; false for no query. */
export function matchRelationship(query: QueryNode | null, relationship: Pick<Relationship, "type">): boolean {
  if (!query) return false;
  let label: string | undefined;
  return evaluate(query, (token) => {
    if (token.type !== "term" || token.field !== "relationship") return false;
    label ??= relationship.type.toLowerCase();
    return label.includes(token.value);
  });
}
