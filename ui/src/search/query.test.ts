import { describe, expect, it } from "vitest";
import { aNode } from "../testing/records";
import type { Node } from "../types";
import {
  hasRelationshipTerm,
  matchNode,
  matchRelationship,
  parseQuery,
  readToken,
  tokenize,
  utcDay,
  type QueryNode,
} from "./query";

// A compact text form of a tree, for readable expectations.
function show(query: QueryNode | null): string {
  if (!query) return "none";
  switch (query.kind) {
    case "not":
      return `NOT ${show(query.child)}`;
    case "and":
    case "or":
      return `(${show(query.left)} ${query.kind.toUpperCase()} ${show(query.right)})`;
    case "term": {
      const t = query.token;
      if (t.type === "op") return `op:${t.op}`;
      if (t.type === "date") return `${t.field}[${t.op} ${t.value}${t.end !== undefined ? `..${t.end}` : ""}]`;
      return t.field ? `${t.field}=${t.value}` : t.value;
    }
  }
}

const day = (text: string) => Date.parse(`${text}T12:00:00Z`);

describe("tokenize", () => {
  it.each([
    ["note:Deposition tag:witness", ["note:Deposition", "tag:witness"]],
    ["(a OR b)", ["(", "a", "OR", "b", ")"]],
    ["android notes order", ["android", "notes", "order"]],
    ['"report draft" smith-jones', ["report", "draft", "smith", "-jones"]],
    ["note: x", ["note", "x"]],
    ["-tag:archived", ["-tag:archived"]],
    ["name:report.pdf", ["name:report.pdf"]],
    ["name:(x)", ["name", "(", "x", ")"]],
    ["café über", ["caf", "ber"]],
    ["  \t ", []],
  ])("%j gives %j", (text, tokens) => {
    expect(tokenize(text)).toEqual(tokens);
  });
});

describe("readToken", () => {
  it.each([
    ["created:2024-01..2024-03", { type: "date", field: "created", op: "range", value: "2024-01", end: "2024-03" }],
    ["created:2024-01..", { type: "date", field: "created", op: "range", value: "2024-01", end: "" }],
    ["created:..2024", { type: "date", field: "created", op: "range", value: "", end: "2024" }],
    ["created:a..b..c", { type: "date", field: "created", op: "range", value: "a", end: "b" }],
    ["Modified:>=2024-01-01", { type: "date", field: "modified", op: ">=", value: "2024-01-01" }],
    ["modified:<2024", { type: "date", field: "modified", op: "<", value: "2024" }],
    ["modified:>", { type: "date", field: "modified", op: "eq", value: ">" }],
    ["created:2024", { type: "date", field: "created", op: "eq", value: "2024" }],
    ["REL:Reply", { type: "term", field: "relationship", value: "reply" }],
    ["l:cc", { type: "term", field: "relationship", value: "cc" }],
    ["tag:a:b", { type: "term", field: "tag", value: "a:b" }],
    ["foo:Bar", { type: "term", value: "bar" }],
    ["constructor:x", { type: "term", value: "x" }],
    ["or", { type: "op", op: "OR" }],
    ["Word", { type: "term", value: "word" }],
  ])("%j reads as %j", (token, read) => {
    expect(readToken(token)).toEqual(read);
  });
});

describe("parseQuery", () => {
  it.each([
    ["notes", "notes"],
    ["android", "android"],
    ["order", "order"],
    ["note:", "note"],
    ["NOTE:Deposition", "note=deposition"],
    ["report.pdf", "(report AND pdf)"],
    ["name:report.pdf", "name=report.pdf"],
    ["smith-jones", "(smith AND NOT jones)"],
    ["2024-01-01", "((2024 AND NOT 01) AND NOT 01)"],
    ['"deposition transcript"', "(deposition AND transcript)"],
    ["note:deposition tag:witness tag:2024", "((note=deposition AND tag=witness) AND tag=2024)"],
    ["note:contract -tag:archived", "(note=contract AND NOT tag=archived)"],
    ["note:contract AND NOT tag:archived", "(note=contract AND NOT tag=archived)"],
    ["n:email OR n:call AND t:client", "(note=email OR (note=call AND tag=client))"],
    ["n:email or n:call and t:client", "(note=email OR (note=call AND tag=client))"],
    ["NOT a AND b", "(NOT a AND b)"],
    ["not not a", "NOT NOT a"],
    ["(a OR b) c", "((a OR b) AND c)"],
    ["foo:bar", "bar"],
    ["x project:alpha", "(x AND alpha)"],
    ["(a OR b", "none"],
    ["a OR", "a"],
    ["a AND", "a"],
    ["a OR OR b", "(a OR (op:OR AND b))"],
    ["OR foo", "(op:OR AND foo)"],
    ["NOT", "none"],
    ["a ) b", "a"],
    [")", ")"],
    ["( ) a", "none"],
    ["a NOT )", "(a AND NOT ))"],
    ["-and", "NOT op:AND"],
    ["...", "none"],
    ["", "none"],
    ["created:2024-01..2024-03 label:reply", "(created[range 2024-01..2024-03] AND relationship=reply)"],
  ])("%j parses as %s", (text, tree) => {
    expect(show(parseQuery(text))).toBe(tree);
  });
});

describe("matchNode", () => {
  const card = (fields: Partial<Node>) => aNode(1, 1, fields);
  it.each<[string, Partial<Node>, boolean]>([
    ["notes", { notes: "see the NOTES" }, true],
    ["android", { fileName: "Android backup.zip" }, true],
    ["order", { displayName: "Court Order" }, true],
    ["note", { tags: "notebook" }, true],
    ["witness", { tags: "key witness, 2024" }, true],
    ["note:deposition", { displayName: "deposition" }, false],
    ["note:deposition tag:witness tag:2024", { notes: "Deposition", tags: "witness,2024" }, true],
    ["note:deposition tag:witness tag:2024", { notes: "Deposition", tags: "witness" }, false],
    ["note:contract -tag:archived", { notes: "contract", tags: "Archived" }, false],
    ["note:contract -tag:archived", { notes: "contract", tags: null }, true],
    ["tag:a,b", { tags: "a,b" }, false],
    ["tag:wit", { tags: "x,  witness " }, true],
    ["name:memo", { displayName: null, fileName: "Memo.txt" }, true],
    ["name:memo", { displayName: "Letter", fileName: "Memo.txt" }, false],
    ["name:memo", { displayName: "", fileName: "memo.txt" }, true],
    ["name:report.pdf", { fileName: "Report.PDF" }, true],
    ["report.pdf", { fileName: "report-final.pdf" }, true],
    ["smith-jones", { fileName: "smith and jones" }, false],
    ["smith-jones", { fileName: "smith" }, true],
    ["label:reply", { notes: "reply" }, false],
    ["NOT label:reply", { notes: "reply" }, true],
    ["OR foo", { fileName: "foo or bar" }, false],
    ["type:folders", { fileType: "FOLDER" }, true],
    ["type:folder", { fileType: "PDF" }, false],
    ["type:file", { fileType: "" }, true],
    ["type:files", { fileType: "unreadable" }, true],
    ["type:file", { fileType: "folder" }, false],
    ["type:pdf", { fileType: "PDF" }, true],
    ["type:pdf", { fileType: null, fileName: "x.PDF" }, true],
    ["type:gz", { fileType: "", fileName: "dump.tar.gz" }, true],
    ["type:tar", { fileType: "", fileName: "dump.tar.gz" }, false],
    ["type:gz", { fileType: "TXT", fileName: "dump.tar.gz" }, false],
    ["type:folder", { fileType: "", fileName: "x.folder" }, false],
    ["type:txt", { fileType: "", fileName: "notes" }, false],
    ["type:a.b", { fileType: "FOLDER" }, false],
    ["created:2024-01..2024-03", { createdAt: day("2024-03-31") }, true],
    ["created:2024-01..2024-03", { createdAt: day("2024-04-01") }, false],
    ["created:2024-01..2024-03", { createdAt: day("2023-12-31") }, false],
    ["created:2024-01..", { createdAt: day("2099-01-01") }, true],
    ["created:..2024-01", { createdAt: day("1999-01-01") }, true],
    ["created:..2024-01", { createdAt: day("2024-02-01") }, false],
    ["created:2024", { createdAt: day("2024-12-31") }, true],
    ["created:2024", { createdAt: day("2025-01-01") }, false],
    ["modified:>2024-01", { modifiedAt: day("2024-01-15") }, true],
    ["modified:>2024-01-15", { modifiedAt: day("2024-01-15") }, false],
    ["modified:>=2024-01-15", { modifiedAt: day("2024-01-15") }, true],
    ["modified:<=2024-03", { modifiedAt: day("2024-03-01") }, false],
    ["modified:<2024-03", { modifiedAt: day("2024-02-29") }, true],
    // the last minute of 31 March in UTC is still March, whatever the local zone
    ["created:2024-03", { createdAt: Date.parse("2024-03-31T23:59:00Z") }, true],
    ["created:2024", { createdAt: 0 }, false],
    ["-created:2024", { createdAt: 0 }, true],
    ["modified:1970", { modifiedAt: null }, false],
    ["NOT modified:>2000", { modifiedAt: 0 }, true],
  ])("%j for %j is %s", (text, fields, holds) => {
    expect(matchNode(parseQuery(text), card(fields))).toBe(holds);
  });

  it("holds for nothing without a query", () => {
    expect(matchNode(null, card({}))).toBe(false);
  });
});

describe("matchRelationship and hasRelationshipTerm", () => {
  it.each<[string, string, boolean]>([
    ["label:reply", "Reply to", true],
    ["l:reply", "forwarded", false],
    ["NOT label:reply", "forwarded", true],
    ["NOT label:reply", "REPLY", false],
    ["rel:cc OR relationship:bcc", "bcc", true],
    ["reply", "reply", false],
    ["label:reply AND note:x", "reply", false],
  ])("%j for the label %j is %s", (text, label, holds) => {
    expect(matchRelationship(parseQuery(text), { type: label })).toBe(holds);
  });

  it.each<[string, boolean]>([
    ["label:x", true],
    ["a OR NOT (b AND l:x)", true],
    ["note:x tag:y", false],
    ["labelx", false],
  ])("%j has a label term: %s", (text, has) => {
    expect(hasRelationshipTerm(parseQuery(text))).toBe(has);
  });

  it("holds for no arrow without a query", () => {
    expect(matchRelationship(null, { type: "x" })).toBe(false);
    expect(hasRelationshipTerm(null)).toBe(false);
  });
});

describe("utcDay", () => {
  it.each<[number | null, string | null]>([
    [Date.parse("2024-03-01T00:00:00Z"), "2024-03-01"],
    [Date.parse("2024-02-29T23:59:59.999Z"), "2024-02-29"],
    [1, "1970-01-01"],
    [0, null],
    [null, null],
    [1e20, null],
  ])("%j is %j", (time, text) => {
    expect(utcDay(time)).toBe(text);
  });
});
