import { describe, expect, it } from "vitest";
import { aNode, aRelationship } from "../testing/records";
import {
  A4_HEIGHT,
  A4_WIDTH,
  blockHeight,
  layoutReport,
  reportPages,
  type ReportBox,
  type ReportInput,
  type ReportPage,
  type WrapText,
} from "./reportLayout";

// Every character 0.5 x the font size wide; breaks at line breaks and where a line is full.
const wrap: WrapText = (text, size, width) => {
  const perLine = Math.floor(width / (size * 0.5));
  return text.split("\n").flatMap((line) => {
    if (line.length <= perLine) return [line];
    const parts: string[] = [];
    for (let at = 0; at < line.length; at += perLine) parts.push(line.slice(at, at + perLine));
    return parts;
  });
};

function input(fields: Partial<ReportInput> = {}): ReportInput {
  return {
    projectName: "Case",
    projectDescription: "About the case",
    canvasImage: "board",
    canvasWidth: 520,
    canvasHeight: 280,
    nodes: [],
    relationships: [],
    includeNotes: true,
    includeTags: true,
    ...fields,
  };
}

const texts = (page: ReportPage) =>
  page.boxes.filter((box): box is Extract<ReportBox, { kind: "text" }> => box.kind === "text");
const textAt = (page: ReportPage, label: string) => {
  const boxes = texts(page);
  const index = boxes.findIndex((box) => box.text === `${label}:`);
  return index < 0 ? undefined : boxes[index + 1];
};
const lines = (box: ReportBox | undefined) => (box && box.kind === "text" ? box.text : undefined);

describe("layoutReport", () => {
  it("lays out the summary, the canvas and the nodes pages with titles and footers", () => {
    const layout = layoutReport(input({ nodes: [aNode(1, 1)] }), wrap);
    expect(layout.width).toBe(A4_WIDTH);
    expect(layout.height).toBe(A4_HEIGHT);
    expect(layout.pages.map((page) => page.title)).toEqual(["Project Summary", "Canvas", "Nodes"]);
    layout.pages.forEach((page, index) => {
      expect(page.boxes[0]).toEqual({ kind: "text", x: 40, y: 40, text: page.title, weight: "bold", size: 16 });
      expect(page.boxes.at(-1)).toEqual({
        kind: "text",
        x: A4_WIDTH - 80,
        y: A4_HEIGHT - 30,
        text: `Page ${index + 1}`,
        weight: "normal",
        size: 10,
      });
    });
  });

  it("writes the summary with its fallbacks for an empty name and description", () => {
    const [named] = layoutReport(input(), wrap).pages;
    expect(texts(named).slice(1, 4).map((box) => [box.text, box.y, box.size, box.weight])).toEqual([
      ["Case", 70, 14, "bold"],
      ["Description:", 100, 12, "normal"],
      ["About the case", 120, 11, "normal"],
    ]);
    const [empty] = layoutReport(input({ projectName: "", projectDescription: null }), wrap).pages;
    expect(texts(empty).slice(1, 4).map((box) => box.text)).toEqual(["Untitled Project", "Description:", "—"]);
  });

  it("writes a long description one line every 14 points without a page break", () => {
    const description = "x".repeat(92 * 80);
    const layout = layoutReport(input({ projectDescription: description }), wrap);
    const lineBoxes = texts(layout.pages[0]).filter((box) => box.size === 11);
    expect(lineBoxes).toHaveLength(80);
    expect(lineBoxes.map((box) => box.y).slice(0, 3)).toEqual([120, 134, 148]);
    expect(lineBoxes.at(-1)!.y).toBeGreaterThan(A4_HEIGHT);
    expect(layout.pages[1].title).toBe("Canvas");
  });

  it.each([
    ["a small image at its own size", 400, 280, 400, 280],
    ["a wide image scaled to the content width", 2060, 400, 515.28, 100.0544],
    ["a tall image scaled to the page height less 160", 400, 3000, (400 * 681.89) / 3000, 681.89],
  ])("places %s centred at y = 80", (_name, width, height, shownWidth, shownHeight) => {
    const page = layoutReport(input({ canvasWidth: width, canvasHeight: height }), wrap).pages[1];
    const image = page.boxes.find((box) => box.kind === "image");
    expect(image).toMatchObject({ kind: "image", y: 80, image: "board" });
    if (image?.kind !== "image") throw new Error("no image");
    expect(image.width).toBeCloseTo(shownWidth, 3);
    expect(image.height).toBeCloseTo(shownHeight, 3);
    expect(image.x).toBeCloseTo(40 + (515.28 - shownWidth) / 2, 3);
  });

  it("writes a card's block: name, rows, then two grey rules", () => {
    const node = aNode(1, 1, { displayName: "Memo", fileType: "PDF", filePath: "/case/memo.pdf", notes: "n", tags: " a, ,b " });
    const page = layoutReport(input({ nodes: [node] }), wrap).pages[2];
    const body = page.boxes.slice(1, -1);
    expect(body[0]).toEqual({ kind: "text", x: 40, y: 70, text: "Memo", weight: "bold", size: 12 });
    const rows = texts({ title: "", boxes: body.slice(1) });
    expect(rows.filter((box) => box.weight === "bold").map((box) => [box.text, box.x, box.y])).toEqual([
      ["Name:", 40, 96],
      ["Type:", 40, 116],
      ["Path:", 40, 136],
      ["Relationships:", 40, 156],
      ["Notes:", 40, 176],
      ["Tags:", 40, 196],
    ]);
    expect(rows.filter((box) => box.weight === "normal").map((box) => [box.text, box.x, box.lineHeightFactor])).toEqual([
      [["Memo"], 160, 1.15],
      [["PDF"], 160, 1.15],
      [["/case/memo.pdf"], 160, 1.15],
      [["—"], 160, 1.15],
      [["n"], 160, 1.15],
      [["a, b"], 160, 1.15],
    ]);
    // cursor: 70 + 12 + 6 rows of 20 = 202; rules at +4 and +8
    expect(body.filter((box) => box.kind === "rule")).toEqual([
      { kind: "rule", x1: 40, y1: 206, x2: A4_WIDTH - 40, y2: 206, grey: 200, lineWidth: 0.5 },
      { kind: "rule", x1: 40, y1: 210, x2: A4_WIDTH - 40, y2: 210, grey: 200, lineWidth: 0.5 },
    ]);
  });

  it("uses the file name, \"Unknown\" and \"—\" where a card has no name, type, notes or tags", () => {
    const node = aNode(1, 1, { displayName: "", fileName: "a.txt", fileType: null, notes: "", tags: " , " });
    const page = layoutReport(input({ nodes: [node] }), wrap).pages[2];
    expect(texts(page)[1].text).toBe("a.txt");
    expect(lines(textAt(page, "Name"))).toEqual(["a.txt"]);
    expect(lines(textAt(page, "Type"))).toEqual(["Unknown"]);
    expect(lines(textAt(page, "Notes"))).toEqual(["—"]);
    expect(lines(textAt(page, "Tags"))).toEqual(["—"]);
  });

  it("has four rows per card when notes and tags are left out", () => {
    const page = layoutReport(input({ nodes: [aNode(1, 1, { notes: "n", tags: "t" })], includeNotes: false, includeTags: false }), wrap)
      .pages[2];
    expect(texts(page).filter((box) => box.weight === "bold" && box.size === 10).map((box) => box.text)).toEqual([
      "Name:",
      "Type:",
      "Path:",
      "Relationships:",
    ]);
  });

  it("lists incoming arrows before outgoing ones, in relationship order, with their labels", () => {
    const nodes = [
      aNode(1, 1, { displayName: "Hub" }),
      aNode(2, 1, { displayName: "A" }),
      aNode(3, 1, { displayName: "", fileName: "b.txt" }),
      aNode(4, 1, { displayName: "C" }),
    ];
    const relationships = [
      aRelationship(10, 1, 2, 1, { type: "Draft of" }),
      aRelationship(11, 2, 1, 1, { type: "Related to" }),
      aRelationship(12, 3, 1),
      aRelationship(13, 1, 4, 1, { type: "Supersedes" }),
      aRelationship(14, 4, 1),
      aRelationship(15, 99, 1, 1, { type: "Evidence for" }),
    ];
    const page = layoutReport(input({ nodes, relationships }), wrap).pages[2];
    expect(lines(textAt(page, "Relationships"))).toEqual([
      "Incoming from A (Label: Related to)",
      "Incoming from b.txt (Label: none)",
      "Incoming from C (Label: none)",
      "Incoming from Node 99 (Label: Evidence for)",
      "Outgoing to A (Label: Draft of)",
      "Outgoing to C (Label: Supersedes)",
    ]);
  });

  it("gives a block 20, plus 14 a line (at least one) and 6 a row, plus 10", () => {
    expect(blockHeight([1, 1, 1, 1])).toBe(110);
    expect(blockHeight([1, 0, 3, 2])).toBe(20 + 20 + 20 + 48 + 34 + 10);
  });

  it("starts \"Nodes (cont.)\" when a block does not fit above the foot space, and never splits a block", () => {
    // Six-row blocks of 150 points: 70, 220, 370, 520 fit (520 + 150 = 670 <= 781.89), 670 does not.
    const small = (id: number) => aNode(id, 1, { notes: "short" });
    const tall = aNode(9, 1, { notes: Array.from({ length: 60 }, (_, i) => `line ${i}`).join("\n") });
    const nodes = [small(1), small(2), small(3), small(4), small(5), tall, small(6)];
    const layout = layoutReport(input({ nodes }), wrap);
    expect(layout.pages.map((page) => page.title)).toEqual([
      "Project Summary",
      "Canvas",
      "Nodes",
      "Nodes (cont.)",
      "Nodes (cont.)",
      "Nodes (cont.)",
    ]);
    const names = (page: ReportPage) => texts(page).filter((box) => box.size === 12).map((box) => [box.text, box.y]);
    expect(names(layout.pages[2])).toEqual([
      ["file1.txt", 70],
      ["file2.txt", 220],
      ["file3.txt", 370],
      ["file4.txt", 520],
    ]);
    expect(names(layout.pages[3])).toEqual([["file5.txt", 70]]);
    // The tall note (60 lines: 1,000 points) has a page of its own and runs past its foot.
    expect(names(layout.pages[4])).toEqual([["file9.txt", 70]]);
    expect(lines(textAt(layout.pages[4], "Notes"))).toHaveLength(60);
    expect(names(layout.pages[5])).toEqual([["file6.txt", 70]]);
    expect(texts(layout.pages[5]).at(-1)?.text).toBe("Page 6");
  });

  it("keeps a nodes page with its title and footer when the board has no cards", () => {
    const layout = layoutReport(input(), wrap);
    expect(layout.pages[2].boxes.map((box) => (box.kind === "text" ? box.text : box.kind))).toEqual(["Nodes", "Page 3"]);
  });

  it("hands out each page as soon as it is finished, with its footer and the cards laid out by then", () => {
    // Six-row blocks of 150 points, four to a page.
    const nodes = Array.from({ length: 9 }, (_, i) => aNode(i + 1, 1, { notes: "short" }));
    const wrapped: string[] = [];
    const pages = reportPages(input({ nodes }), (text, size, width) => {
      wrapped.push(text);
      return wrap(text, size, width);
    });
    const handedOut: [string, number, string | string[] | undefined, number][] = [];
    for (const { page, cardsDone } of pages) {
      const last = page.boxes.at(-1);
      // The cards of the next page are not wrapped before this page is handed out.
      handedOut.push([page.title, cardsDone, last?.kind === "text" ? last.text : undefined, wrapped.length]);
    }
    const rowsPerCard = 6;
    expect(handedOut).toEqual([
      ["Project Summary", 0, "Page 1", 1],
      ["Canvas", 0, "Page 2", 1],
      ["Nodes", 4, "Page 3", 1 + 5 * rowsPerCard],
      ["Nodes (cont.)", 8, "Page 4", 1 + 9 * rowsPerCard],
      ["Nodes (cont.)", 9, "Page 5", 1 + 9 * rowsPerCard],
    ]);
    expect(Array.from(reportPages(input({ nodes }), wrap), ({ page }) => page)).toEqual(layoutReport(input({ nodes }), wrap).pages);
  });
});
