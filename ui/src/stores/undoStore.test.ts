import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../bridge/fakeBridge";
import type { Node, Relationship } from "../types";
import { aNode, aRelationship } from "../testing/records";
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
      cardsAfter: [1],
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
      cardsAfter: [1, 3], // the deletion that went through stays done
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
    expect(useNodeStore.getState().nodes.map((node) => node.id)).toEqual(c.cardsAfter);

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
