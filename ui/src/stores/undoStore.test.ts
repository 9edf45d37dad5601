import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../bridge/fakeBridge";
import type { Node, Relationship } from "../types";
import { clearView, generateView } from "../app/generatedViews";
import { aNode, aRelationship, deferred } from "../testing/records";
import { useNodeStore } from "./nodeStore";
import { useProjectStore } from "./projectStore";
import { useRelationshipStore } from "./relationshipStore";
import {
  NodeRenamedCommand,
  NodesAddedCommand,
  NodesDeletedCommand,
  NodesMovedCommand,
  RelationshipCreatedCommand,
  RelationshipDeletedCommand,
  type UndoCommand,
} from "./undoCommands";
import { useUndoStore } from "./undoStore";

const PROJECT = 7;

function nodeRecord(id: number, fields: Partial<Node> = {}): Node {
  return aNode(id, PROJECT, {
    displayName: "",
    fileName: `f${id}.txt`,
    filePath: `/docs/f${id}.txt`,
    fileSize: 1,
    modifiedAt: 0,
    parentFolder: "docs",
    createdAt: 0,
    updatedAt: 0,
    ...fields,
  });
}

function relationshipRecord(id: number, sourceId: number, targetId: number): Relationship {
  return aRelationship(id, sourceId, targetId, PROJECT, {
    type: "Draft of",
    controlX: 5,
    controlY: -5,
    startDx: 100,
    endDx: -100,
    createdAt: 0,
    updatedAt: 0,
  });
}

/** A small native side: nodes and relationships in maps, new ids counting up. */
function fakeDatabase(bridge: FakeBridge) {
  const db = { nodes: new Map<number, Node>(), relationships: new Map<number, Relationship>(), nextId: 100 };
  const notFound = (what: string) => {
    throw `${what} not found`;
  };
  bridge.handle("add_nodes", (args) => {
    const payload = args.payload as {
      nodes: { path: string; posX: number; posY: number; displayName: string | null; generatedTag?: string }[];
    };
    return payload.nodes.map((input) => {
      const id = db.nextId++;
      const record = nodeRecord(id, {
        filePath: input.path,
        fileName: input.path.split("/").pop()!,
        posX: input.posX,
        posY: input.posY,
        displayName: input.displayName ?? "",
        generatedTag: input.generatedTag ?? null,
      });
      db.nodes.set(id, record);
      return record;
    });
  });
  bridge.handle("delete_node", ({ id }) => {
    if (!db.nodes.delete(id as number)) notFound("Node");
    for (const [rid, r] of db.relationships) if (r.sourceId === id || r.targetId === id) db.relationships.delete(rid);
    return null;
  });
  bridge.handle("update_node_position", ({ id, x, y }) => {
    const node = db.nodes.get(id as number) ?? notFound("Node");
    db.nodes.set(node.id, { ...node, posX: x as number, posY: y as number });
    return null;
  });
  bridge.handle("rename_node", ({ id, displayName }) => {
    const node = db.nodes.get(id as number) ?? notFound("Node");
    const renamed = { ...node, displayName: displayName as string };
    db.nodes.set(node.id, renamed);
    return renamed;
  });
  bridge.handle("update_node_notes_tags", ({ id, notes, tags }) => {
    const node = db.nodes.get(id as number) ?? notFound("Node");
    const updated = { ...node, notes: notes as string | null, tags: tags as string | null };
    db.nodes.set(node.id, updated);
    return updated;
  });
  bridge.handle("create_relationship", (args) => {
    if (!db.nodes.has(args.sourceId as number) || !db.nodes.has(args.targetId as number)) notFound("Node");
    const id = db.nextId++;
    const record = { ...relationshipRecord(id, args.sourceId as number, args.targetId as number), ...args, id } as Relationship;
    db.relationships.set(id, record);
    return record;
  });
  bridge.handle("delete_relationship", ({ id }) => {
    db.relationships.delete(id as number);
    return null;
  });
  return db;
}

function seed(db: ReturnType<typeof fakeDatabase>, nodes: Node[], relationships: Relationship[] = []) {
  for (const node of nodes) db.nodes.set(node.id, node);
  for (const r of relationships) db.relationships.set(r.id, r);
  useNodeStore.setState({ nodes });
  useRelationshipStore.setState({ relationships });
}

const marker = (n: number): UndoCommand => ({
  description: `entry ${n}`,
  undo: async () => {},
  redo: async () => {},
  refersTo: () => false,
});

let bridge: FakeBridge;
let db: ReturnType<typeof fakeDatabase>;

beforeEach(() => {
  bridge = installFakeBridge();
  db = fakeDatabase(bridge);
  useProjectStore.setState({ currentProjectId: PROJECT });
  useNodeStore.setState({ nodes: [] });
  useRelationshipStore.setState({ relationships: [] });
  useUndoStore.getState().clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "debug").mockImplementation(() => {});
});

afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("the stacks", () => {
  it("keeps the 50 newest of 51 pushes", () => {
    for (let i = 1; i <= 51; i += 1) useUndoStore.getState().push(marker(i));
    const { past, lastAction, canUndo } = useUndoStore.getState();
    expect(past).toHaveLength(50);
    expect(past[0].description).toBe("entry 2");
    expect(lastAction).toBe("entry 51");
    expect(canUndo).toBe(true);
  });

  it("empties the future on a push after an undo", async () => {
    const store = useUndoStore.getState();
    store.push(marker(1));
    store.push(marker(2));
    await store.undo();
    expect(useUndoStore.getState()).toMatchObject({ canRedo: true, lastAction: "Undone: entry 2" });
    store.push(marker(3));
    expect(useUndoStore.getState()).toMatchObject({ canRedo: false, future: [] });
    expect(useUndoStore.getState().past.map((c) => c.description)).toEqual(["entry 1", "entry 3"]);
  });

  it("does nothing and logs nothing with empty stacks", async () => {
    await useUndoStore.getState().undo();
    await useUndoStore.getState().redo();
    expect(useUndoStore.getState()).toMatchObject({ past: [], future: [], lastAction: null });
    expect(console.error).not.toHaveBeenCalled();
  });

  it("runs overlapping requests one after another without applying an entry twice", async () => {
    const undone: number[] = [];
    const slow = (n: number): UndoCommand => ({
      ...marker(n),
      undo: () => new Promise<void>((done) => setTimeout(() => (undone.push(n), done()), 5)),
    });
    const store = useUndoStore.getState();
    store.push(slow(1));
    store.push(slow(2));
    await Promise.all([store.undo(), store.undo(), store.undo()]);
    expect(undone).toEqual([2, 1]);
    expect(useUndoStore.getState().future.map((c) => c.description)).toEqual(["entry 1", "entry 2"]);
  });
});

describe("a step that completes after the history was cleared (another project became current)", () => {
  it.each(["undo", "redo"] as const)("%s leaves the new history empty", async (step) => {
    const slow = (): Promise<void> => new Promise((done) => setTimeout(done, 5));
    useUndoStore.getState().push({ ...marker(1), undo: slow, redo: slow });
    if (step === "redo") {
      useUndoStore.setState({ past: [], future: useUndoStore.getState().past, canUndo: false, canRedo: true });
    }
    const running = useUndoStore.getState()[step]();
    await new Promise((started) => setTimeout(started, 0));
    useUndoStore.getState().clear();
    await running;
    expect(useUndoStore.getState()).toMatchObject({
      past: [],
      future: [],
      canUndo: false,
      canRedo: false,
      lastAction: null,
    });
  });
});

describe("the six kinds through the stores and the native side", () => {
  it("moves a card back and forth", async () => {
    seed(db, [nodeRecord(1, { posX: 10, posY: 20 })]);
    const store = useUndoStore.getState();
    store.push(new NodesMovedCommand([{ id: 1, x: 10, y: 20 }], [{ id: 1, x: 300, y: 400 }]));
    await store.undo();
    expect(db.nodes.get(1)).toMatchObject({ posX: 10, posY: 20 });
    expect(useUndoStore.getState().lastAction).toBe("Undone: Nodes moved");
    await store.redo();
    expect(useNodeStore.getState().nodes[0]).toMatchObject({ posX: 300, posY: 400 });
    expect(useUndoStore.getState().lastAction).toBe("Redone: Nodes moved");
  });

  it("renames back to the file name and forward again", async () => {
    seed(db, [nodeRecord(1, { displayName: "Later" })]);
    const store = useUndoStore.getState();
    store.push(new NodeRenamedCommand(1, "f1.txt", "Later"));
    await store.undo();
    expect(db.nodes.get(1)!.displayName).toBe("f1.txt");
    await store.redo();
    expect(useNodeStore.getState().nodes[0].displayName).toBe("Later");
  });

  it("removes added cards and adds them again under new ids", async () => {
    const inputs = [{ path: "/docs/a.txt", posX: 0, posY: 0 }];
    const added = await useNodeStore.getState().addNodes(PROJECT, inputs);
    const store = useUndoStore.getState();
    store.push(new NodesAddedCommand(PROJECT, [added[0].id], inputs));
    store.push(new NodesMovedCommand([{ id: added[0].id, x: 0, y: 0 }], [{ id: added[0].id, x: 9, y: 9 }]));
    await store.undo(); // the move
    await store.undo(); // the add
    expect(useNodeStore.getState().nodes).toEqual([]);
    await store.redo();
    await store.redo(); // the move follows the card's new id
    const [card] = useNodeStore.getState().nodes;
    expect(card.id).not.toBe(added[0].id);
    expect(card).toMatchObject({ posX: 9, posY: 9 });
    expect(useUndoStore.getState().canRedo).toBe(false);
  });

  it("undoing a deletion re-adds cards with notes and re-links arrows to the new ids", async () => {
    const a = nodeRecord(1, { displayName: "Alpha", notes: "n", tags: "x,y", posX: 5, posY: 6 });
    const b = nodeRecord(2);
    const kept = nodeRecord(3);
    const between = relationshipRecord(10, 1, 2);
    const toKept = relationshipRecord(11, 3, 1);
    seed(db, [a, b, kept], [between, toKept]);
    await useNodeStore.getState().deleteNodes([1, 2]);
    const store = useUndoStore.getState();
    store.push(new NodesDeletedCommand(PROJECT, [a, b], [between, toKept]));

    await store.undo();
    const nodes = useNodeStore.getState().nodes;
    const alpha = nodes.find((n) => n.filePath === a.filePath)!;
    const beta = nodes.find((n) => n.filePath === b.filePath)!;
    expect(alpha).toMatchObject({ displayName: "Alpha", notes: "n", tags: "x,y", posX: 5, posY: 6 });
    expect(bridge.callsOf("add_nodes")[0]).toEqual({
      payload: {
        projectId: PROJECT,
        nodes: [
          { path: a.filePath, posX: 5, posY: 6, displayName: "Alpha" },
          { path: b.filePath, posX: 0, posY: 0, displayName: null },
        ],
      },
    });
    const links = useRelationshipStore.getState().relationships.map((r) => [r.sourceId, r.targetId, r.type]);
    expect(links).toEqual([
      [alpha.id, beta.id, "Draft of"],
      [3, alpha.id, "Draft of"],
    ]);

    await store.redo();
    expect(useNodeStore.getState().nodes.map((n) => n.id)).toEqual([3]);
    expect(useRelationshipStore.getState().relationships).toEqual([]);
  });

  it("undoing a deletion gives the cards and arrows of a generated view back their tag, and drawn ones none", async () => {
    const tag = "tree://7::/docs";
    const folder = nodeRecord(1, { filePath: "/docs", fileType: "FOLDER" });
    const grown = nodeRecord(2, { generatedTag: tag });
    const drawnTo = nodeRecord(3);
    const branch = { ...relationshipRecord(10, 1, 2), generatedTag: tag };
    const drawn = relationshipRecord(11, 2, 3);
    seed(db, [folder, grown, drawnTo], [branch, drawn]);
    await useNodeStore.getState().deleteNodes([2]);
    const store = useUndoStore.getState();
    store.push(new NodesDeletedCommand(PROJECT, [grown], [branch, drawn]));

    await store.undo();
    expect((bridge.callsOf("add_nodes")[0].payload as { nodes: unknown[] }).nodes).toEqual([
      { path: grown.filePath, posX: 0, posY: 0, displayName: null, generatedTag: tag },
    ]);
    const [back] = useNodeStore.getState().nodes.filter((n) => n.filePath === grown.filePath);
    expect(back.generatedTag).toBe(tag);
    const sent = bridge.callsOf("create_relationship");
    expect(sent.map((args) => [args.sourceId, args.targetId, args.generatedTag])).toEqual([
      [1, back.id, tag],
      [back.id, 3, undefined],
    ]);
    expect("generatedTag" in sent[1]).toBe(false);

    // An arrow of the view deleted on its own comes back into the view too.
    const arrow = useRelationshipStore.getState().relationships.find((r) => r.generatedTag === tag)!;
    await useRelationshipStore.getState().deleteRelationship(arrow.id);
    store.push(new RelationshipDeletedCommand(PROJECT, arrow));
    await store.undo();
    expect(bridge.callsOf("create_relationship")[2]).toMatchObject({ sourceId: 1, targetId: back.id, generatedTag: tag });
  });

  it("deletes a drawn arrow and draws it again", async () => {
    seed(db, [nodeRecord(1), nodeRecord(2)]);
    const args = { project_id: PROJECT, source_id: 1, target_id: 2, type: "", bidirectional: true, control_x: 0, control_y: 0 };
    const created = await useRelationshipStore.getState().createRelationship(args);
    const store = useUndoStore.getState();
    store.push(new RelationshipCreatedCommand(args, created.id));
    await store.undo();
    expect(db.relationships.size).toBe(0);
    await store.redo();
    await store.undo(); // deletes the re-created arrow, not the first id
    expect(db.relationships.size).toBe(0);
    expect(bridge.callsOf("delete_relationship").map((c) => c.id)).toEqual([created.id, created.id + 1]);
  });

  it("brings back a deleted arrow with its geometry", async () => {
    const r = relationshipRecord(10, 1, 2);
    seed(db, [nodeRecord(1), nodeRecord(2)], []);
    const store = useUndoStore.getState();
    store.push(new RelationshipDeletedCommand(PROJECT, r));
    await store.undo();
    expect(bridge.callsOf("create_relationship")[0]).toEqual({
      projectId: PROJECT,
      sourceId: 1,
      targetId: 2,
      type: "Draft of",
      bidirectional: false,
      controlX: 5,
      controlY: -5,
      startDx: 100,
      startDy: 0,
      endDx: -100,
      endDy: 0,
    });
    await store.redo();
    expect(useRelationshipStore.getState().relationships).toEqual([]);
  });
});

describe("failures", () => {
  // Each failing step has the entry "Node renamed" (card 1, "old" -> "new") below it.
  it.each([
    {
      name: "undoing a deletion whose file was removed since",
      entry: () => new NodesDeletedCommand(PROJECT, [nodeRecord(2)], []),
      fail: () =>
        bridge.handle("add_nodes", () => {
          throw "Failed to read file metadata: No such file or directory (os error 2)";
        }),
      description: "Nodes deleted",
      cardsBefore: [1],
      cardsAfter: ["f1.txt"],
    },
    {
      name: "undoing an addition where one deletion fails",
      entry: () => new NodesAddedCommand(PROJECT, [2, 3], []),
      fail: () =>
        bridge.handle("delete_node", ({ id }) => {
          if (id === 3) throw "Failed to delete node: disk I/O error";
          db.nodes.delete(id as number);
          return null;
        }),
      description: "Nodes added",
      cardsBefore: [1, 2, 3],
      // The deletion that went through is taken back: card 2 is there again, under a new id.
      cardsAfter: ["f1.txt", "f2.txt", "f3.txt"],
    },
  ])("$name takes the entry out, says so, and the next undo reaches the entry below", async (c) => {
    seed(
      db,
      c.cardsBefore.map((id) => nodeRecord(id, id === 1 ? { displayName: "new" } : {})),
    );
    const store = useUndoStore.getState();
    store.push(new NodeRenamedCommand(1, "old", "new"));
    store.push(c.entry());
    c.fail();

    await store.undo();
    expect(console.error).toHaveBeenCalledWith("Undo failed:", expect.any(String));
    expect(useUndoStore.getState()).toMatchObject({
      canUndo: true,
      canRedo: false,
      lastAction: `Undo failed: ${c.description}`,
    });
    expect(useUndoStore.getState().past.map((entry) => entry.description)).toEqual(["Node renamed"]);
    expect(useNodeStore.getState().nodes.map((node) => node.fileName).sort()).toEqual(c.cardsAfter);
    expect([...db.nodes.values()].map((node) => node.fileName).sort()).toEqual(c.cardsAfter);

    await store.undo();
    expect(db.nodes.get(1)!.displayName).toBe("old");
    expect(useUndoStore.getState()).toMatchObject({ canUndo: false, lastAction: "Undone: Node renamed" });
  });

  it("a failed redo takes the entry out of the future, says so, and the next redo reaches the one after", async () => {
    seed(db, [nodeRecord(1, { displayName: "new" }), nodeRecord(2, { posX: 0, posY: 0 })]);
    const store = useUndoStore.getState();
    store.push(new NodeRenamedCommand(1, "old", "new"));
    store.push(new NodesMovedCommand([{ id: 2, x: 0, y: 0 }], [{ id: 2, x: 50, y: 50 }]));
    await store.undo();
    await store.undo();
    bridge.handle("rename_node", () => {
      throw "Failed to rename node: disk I/O error";
    });

    await store.redo();
    expect(console.error).toHaveBeenCalledWith("Redo failed:", "Failed to rename node: disk I/O error");
    expect(useUndoStore.getState()).toMatchObject({ canUndo: false, canRedo: true, lastAction: "Redo failed: Node renamed" });
    expect(useUndoStore.getState().future.map((entry) => entry.description)).toEqual(["Nodes moved"]);

    await store.redo();
    expect(db.nodes.get(2)).toMatchObject({ posX: 50, posY: 50 });
    expect(useUndoStore.getState()).toMatchObject({ canUndo: true, canRedo: false, lastAction: "Redone: Nodes moved" });
  });
});

const TAG = "tree://7::/docs";

/**
 * The native side's tree view of folder card 1 ("/docs" holding a.txt and b.txt): a Regrow or a
 * Clear deletes the view's cards with every arrow at them, a Regrow then adds them anew with an
 * arrow from the folder card to each. Only the view's own arrows are listed as removed.
 */
function treeViewOfDocs(db: ReturnType<typeof fakeDatabase>) {
  const removeView = () => {
    const removedNodeIds = [...db.nodes.values()].filter((node) => node.generatedTag === TAG).map((node) => node.id);
    const removedRelationshipIds: number[] = [];
    for (const [id, r] of db.relationships) {
      if (r.generatedTag === TAG) removedRelationshipIds.push(id);
      if (r.generatedTag === TAG || removedNodeIds.includes(r.sourceId) || removedNodeIds.includes(r.targetId)) db.relationships.delete(id);
    }
    for (const id of removedNodeIds) db.nodes.delete(id);
    return { tag: TAG, removedNodeIds, removedRelationshipIds };
  };
  bridge.handle("clear_tree_view", removeView);
  bridge.handle("generate_tree_view", () => {
    const removed = removeView();
    const nodes = ["a.txt", "b.txt"].map((name, i) => {
      const node = nodeRecord(db.nextId++, { filePath: `/docs/${name}`, fileName: name, generatedTag: TAG, posX: 100 * i, posY: 200 });
      db.nodes.set(node.id, node);
      return node;
    });
    const relationships = nodes.map((node) => {
      const arrow = { ...relationshipRecord(db.nextId++, 1, node.id), generatedTag: TAG };
      db.relationships.set(arrow.id, arrow);
      return arrow;
    });
    return { ...removed, nodes, relationships };
  });
}

/** The native side's cards by path (each path once per card) and arrows by their ends' paths. */
function nativeBoard() {
  const pathOf = (id: number) => db.nodes.get(id)?.filePath ?? `missing card ${id}`;
  return {
    cards: [...db.nodes.values()].map((node) => `${node.filePath} (${node.posX}, ${node.posY}) ${node.generatedTag ?? "drawn"}`).sort(),
    arrows: [...db.relationships.values()].map((r) => `${pathOf(r.sourceId)} -> ${pathOf(r.targetId)}`).sort(),
  };
}

/** The board's cards and arrows in the same form: the stores must show what the native side holds. */
function shownBoard() {
  const { nodes } = useNodeStore.getState();
  const pathOf = (id: number) => nodes.find((node) => node.id === id)?.filePath ?? `missing card ${id}`;
  return {
    cards: nodes.map((node) => `${node.filePath} (${node.posX}, ${node.posY}) ${node.generatedTag ?? "drawn"}`).sort(),
    arrows: useRelationshipStore.getState().relationships.map((r) => `${pathOf(r.sourceId)} -> ${pathOf(r.targetId)}`).sort(),
  };
}

describe("entries of a view regrown or cleared since", () => {
  /** Folder card 1 with its grown tree (cards 2 and 3, arrows 20 and 21), drawn card 4 with an arrow 22 to card 3. */
  function grownTree() {
    treeViewOfDocs(db);
    const folder = nodeRecord(1, { filePath: "/docs", fileName: "docs", fileType: "FOLDER" });
    const a = nodeRecord(2, { filePath: "/docs/a.txt", fileName: "a.txt", generatedTag: TAG, posX: 0, posY: 200 });
    const b = nodeRecord(3, { filePath: "/docs/b.txt", fileName: "b.txt", generatedTag: TAG, posX: 100, posY: 200 });
    const drawn = nodeRecord(4, { displayName: "drawn" });
    const arrows = [
      { ...relationshipRecord(20, 1, 2), generatedTag: TAG },
      { ...relationshipRecord(21, 1, 3), generatedTag: TAG },
      relationshipRecord(22, 4, 3),
    ];
    seed(db, [folder, a, b, drawn], arrows);
    return { folder, a, b, drawn, arrows };
  }

  const regrow = () => generateView("tree", PROJECT, 1, { direction: "down" });
  const clear = () => clearView("tree", PROJECT, 1);

  it.each([
    { change: "Regrow", run: regrow },
    { change: "Clear", run: clear },
  ])("after $change, undo adds no card twice, leaves nothing half done, and reaches the entries below", async ({ run }) => {
    const { a, arrows } = grownTree();
    const store = useUndoStore.getState();
    store.push(new NodeRenamedCommand(4, "f4.txt", "drawn"));
    await useNodeStore.getState().deleteNodes([a.id]);
    store.push(new NodesDeletedCommand(PROJECT, [a], [arrows[0]]));
    await run();
    const after = nativeBoard();
    expect(shownBoard()).toEqual(after);

    await store.undo();
    // The deletion's entry ended with the view; the rename below it is what was undone.
    expect(useUndoStore.getState()).toMatchObject({ lastAction: "Undone: Node renamed", canUndo: false });
    expect(bridge.callsOf("add_nodes")).toEqual([]);
    expect(nativeBoard().arrows).toEqual(after.arrows);
    expect(nativeBoard().cards).toEqual(after.cards);
    expect(db.nodes.get(4)!.displayName).toBe("f4.txt");
    expect(console.error).not.toHaveBeenCalledWith("Undo failed:", expect.anything());
  });

  it("a card restored by undo and regrown since is not deleted by redo, and the redo is ended", async () => {
    const { a, arrows } = grownTree();
    const store = useUndoStore.getState();
    await useNodeStore.getState().deleteNodes([a.id]);
    store.push(new NodesDeletedCommand(PROJECT, [a], [arrows[0]]));
    await store.undo();
    expect(useUndoStore.getState().canRedo).toBe(true);
    await regrow();

    expect(useUndoStore.getState()).toMatchObject({ past: [], future: [], canUndo: false, canRedo: false });
    await store.redo();
    expect(nativeBoard().cards.filter((card) => card.startsWith("/docs/a.txt"))).toHaveLength(1);
  });

  it("an entry whose undo is running when the view is regrown goes to neither stack", async () => {
    const { a, arrows } = grownTree();
    const store = useUndoStore.getState();
    await useNodeStore.getState().deleteNodes([a.id]);
    store.push(new NodesDeletedCommand(PROJECT, [a], [arrows[0]]));
    const adding = deferred<void>();
    const add = bridge.handlerOf("add_nodes");
    bridge.handle("add_nodes", async (args) => {
      await adding.promise;
      return add(args);
    });
    const undoing = store.undo();
    await regrow();
    adding.resolve();
    await undoing;
    expect(useUndoStore.getState()).toMatchObject({ past: [], future: [], canUndo: false, canRedo: false });
  });

  // Each kind of entry, once naming the view's cards or arrows and once not; card 4 and arrow 22
  // are drawn, card 5 lies elsewhere, card 9 was deleted.
  it.each([
    { name: "cards added, one of the view's", entry: () => new NodesAddedCommand(PROJECT, [2], []), refers: true },
    { name: "cards added elsewhere", entry: () => new NodesAddedCommand(PROJECT, [5], []), refers: false },
    { name: "a card of the view deleted", entry: () => new NodesDeletedCommand(PROJECT, [nodeRecord(9, { generatedTag: TAG })], []), refers: true },
    { name: "a card of another view deleted", entry: () => new NodesDeletedCommand(PROJECT, [nodeRecord(9, { generatedTag: "tree://7::/other" })], []), refers: false },
    { name: "a drawn card deleted with its arrow to the view's card", entry: () => new NodesDeletedCommand(PROJECT, [nodeRecord(9)], [relationshipRecord(30, 9, 3)]), refers: true },
    { name: "a drawn card deleted with its arrow to a drawn card", entry: () => new NodesDeletedCommand(PROJECT, [nodeRecord(9)], [relationshipRecord(30, 9, 4)]), refers: false },
    { name: "the view's card moved", entry: () => new NodesMovedCommand([{ id: 3, x: 0, y: 0 }], [{ id: 3, x: 1, y: 1 }]), refers: true },
    { name: "a drawn card moved", entry: () => new NodesMovedCommand([{ id: 4, x: 0, y: 0 }], [{ id: 4, x: 1, y: 1 }]), refers: false },
    { name: "the view's card renamed", entry: () => new NodeRenamedCommand(2, "a", "b"), refers: true },
    { name: "another card renamed", entry: () => new NodeRenamedCommand(5, "a", "b"), refers: false },
    { name: "an arrow drawn to the view's card", entry: () => new RelationshipCreatedCommand({ project_id: PROJECT, source_id: 4, target_id: 3, type: "", bidirectional: false, control_x: 0, control_y: 0 }, 22), refers: true },
    { name: "an arrow drawn elsewhere", entry: () => new RelationshipCreatedCommand({ project_id: PROJECT, source_id: 4, target_id: 5, type: "", bidirectional: false, control_x: 0, control_y: 0 }, 23), refers: false },
    { name: "the view's own arrow deleted", entry: () => new RelationshipDeletedCommand(PROJECT, { ...relationshipRecord(40, 1, 9), generatedTag: TAG }), refers: true },
    { name: "a drawn arrow to the view's card deleted", entry: () => new RelationshipDeletedCommand(PROJECT, relationshipRecord(40, 4, 2)), refers: true },
    { name: "a drawn arrow elsewhere deleted", entry: () => new RelationshipDeletedCommand(PROJECT, relationshipRecord(40, 4, 5)), refers: false },
  ])("$name: ended by a Clear of the view, $refers", async ({ entry, refers }) => {
    grownTree();
    const command = entry();
    useUndoStore.getState().push(command);
    await clear();
    expect(useUndoStore.getState().past).toEqual(refers ? [] : [command]);
  });
});

describe("an undo that fails half way takes back what it did", () => {
  it.each([
    {
      name: "a deletion whose arrow cannot be drawn again (its other end is gone)",
      entry: () => new NodesDeletedCommand(PROJECT, [nodeRecord(2, { notes: "kept" }), nodeRecord(3)], [relationshipRecord(10, 2, 3), relationshipRecord(11, 2, 99)]),
      description: "Nodes deleted",
    },
    {
      name: "a move whose second card's move fails",
      entry: () =>
        new NodesMovedCommand(
          [1, 4, 5].map((id) => ({ id, x: id, y: id })),
          [1, 4, 5].map((id) => ({ id, x: 50, y: 50 })),
        ),
      fail: () => {
        const move = bridge.handlerOf("update_node_position");
        bridge.handle("update_node_position", (args) => {
          if (args.id === 4) throw "Failed to update node position: disk I/O error";
          return move(args);
        });
      },
      description: "Nodes moved",
    },
  ])("$name", async (c) => {
    seed(db, [1, 4, 5].map((id) => nodeRecord(id, { posX: 50, posY: 50 })), [relationshipRecord(12, 1, 4)]);
    const store = useUndoStore.getState();
    store.push(c.entry());
    c.fail?.();
    const before = nativeBoard();

    await store.undo();
    expect(useUndoStore.getState()).toMatchObject({ lastAction: `Undo failed: ${c.description}`, canUndo: false, canRedo: false });
    expect(nativeBoard()).toEqual(before);
    expect(shownBoard()).toEqual(before);
  });
});
