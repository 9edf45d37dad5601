import { useEffect, useRef, useState } from "react";
import type { Id, Node, Relationship } from "../../types";
import { CollapsibleSection } from "./CollapsibleSection";
import { MetaRow } from "./MetaRow";
import { fileTypeEmoji, fileTypeText, formatDateTime, formatFileSize } from "./nodeFormatting";
import { otherEndName, relationshipTypeText, splitRelationships, type RelationshipRow } from "./nodeRelationships";
import { SaveLine } from "./SaveLine";
import { BORDERED_BUTTON, CARD, HEADING, NOTES_BOX } from "./styles";
import { TagEditor } from "./TagEditor";
import { type NotesTagsSaves, useNotesTagsEditor } from "./useNotesTagsEditor";
import { joinClasses } from "../../kit";

export interface SectionFlags {
  metadata: boolean;
  relationships: boolean;
  notes: boolean;
  tags: boolean;
}

interface NodeDetailsProps {
  node: Node;
  allNodes: readonly Node[];
  relationships: readonly Relationship[];
  sections: SectionFlags;
  onToggleSection(section: keyof SectionFlags): void;
  saves: NotesTagsSaves;
  highlightActive: boolean;
  onRenameNode(node: Node, name: string): Promise<boolean>;
  onOpenFile(node: Node): void;
  onRevealFile(node: Node): void;
  onSelectNode(id: Id): void;
  onToggleHighlight(): void;
}

const nameOf = (node: Node) => node.displayName || node.fileName;

/**
 * The name box: leaving it or Enter renames when the trimmed text is new and not empty. After a
 * failed rename the box keeps the text for another try with Enter; leaving it without a new try
 * shows the card's name again.
 */
function NameBox({ node, onRenameNode }: { node: Node; onRenameNode(node: Node, name: string): Promise<boolean> }) {
  const current = nameOf(node);
  const [text, setText] = useState(current);
  // A rename on the board or an undo changes the name; the box follows, so leaving it never renames back.
  useEffect(() => setText(current), [current]);
  // Enter and the loss of the focus that may follow send one rename, not two.
  const sent = useRef<string | null>(null);
  // The name whose rename failed, while the box still shows it untouched.
  const failed = useRef<string | null>(null);
  useEffect(() => {
    sent.current = null;
    failed.current = null;
  }, [current]);

  const commit = () => {
    const name = text.trim();
    if (name === "" || name === current || name === sent.current) return;
    sent.current = name;
    failed.current = null;
    void onRenameNode(node, name).then((renamed) => {
      if (renamed || sent.current !== name) return;
      sent.current = null;
      failed.current = name;
    });
  };
  const leave = () => {
    if (failed.current !== null && text.trim() === failed.current) {
      failed.current = null;
      setText(current);
      return;
    }
    commit();
  };
  return (
    <input
      aria-label="Display name"
      value={text}
      onChange={(event) => setText(event.target.value)}
      onBlur={leave}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          commit();
        }
      }}
      className="w-full rounded-md bg-[var(--bg-tertiary)] px-2 py-1 text-sm font-semibold outline-none focus:outline-2 focus:outline-[var(--accent-primary)]"
    />
  );
}

function RelationshipRows({
  rows,
  arrow,
  nodesById,
  onSelectNode,
}: {
  rows: RelationshipRow[];
  arrow: string;
  nodesById: ReadonlyMap<Id, Node>;
  onSelectNode(id: Id): void;
}) {
  return rows.map(({ relationship, otherId }) => (
    <button
      key={relationship.id}
      type="button"
      onClick={() => onSelectNode(otherId)}
      className="block w-full rounded px-1 py-0.5 text-left text-sm hover:bg-[var(--bg-tertiary)]"
    >
      {arrow} {otherEndName(nodesById.get(otherId))}{" "}
      <span className="text-xs text-[var(--text-secondary)]">({relationshipTypeText(relationship)})</span>
    </button>
  ));
}

/** The inspector's body for one card. */
export function NodeDetails(props: NodeDetailsProps) {
  const { node, sections, onToggleSection } = props;
  const editor = useNotesTagsEditor(node, props.saves);
  const { incoming, outgoing } = splitRelationships(node.id, props.relationships);
  const nodesById = new Map(props.allNodes.map((other) => [other.id, other]));
  return (
    <>
      <div className={joinClasses(CARD, "flex items-center gap-3 p-4")}>
        <div className="flex h-16 w-16 shrink-0 items-center justify-center rounded-lg bg-[var(--bg-tertiary)] text-[30px]">
          {fileTypeEmoji(node)}
        </div>
        <div className="min-w-0 flex-1">
          <NameBox node={node} onRenameNode={props.onRenameNode} />
          <p className="mt-1 truncate text-xs text-[var(--text-secondary)]">{node.fileName}</p>
        </div>
      </div>

      <CollapsibleSection title="Metadata" open={sections.metadata} onToggle={() => onToggleSection("metadata")}>
        <MetaRow label="Type" value={fileTypeText(node)} />
        <MetaRow label="Size" value={formatFileSize(node.fileSize)} />
        <MetaRow label="Modified" value={formatDateTime(node.modifiedAt)} />
        <MetaRow label="Path" value={node.filePath} monospace />
      </CollapsibleSection>

      <CollapsibleSection
        title="Relationships"
        open={sections.relationships}
        onToggle={() => onToggleSection("relationships")}
      >
        <div className="max-h-40 overflow-y-auto text-sm">
          <p className="font-medium">Incoming ({incoming.length})</p>
          {incoming.length === 0 ? (
            <p className="text-xs text-[var(--text-secondary)]">No incoming</p>
          ) : (
            <RelationshipRows rows={incoming} arrow="←" nodesById={nodesById} onSelectNode={props.onSelectNode} />
          )}
          <p className="mt-2 font-medium">Outgoing ({outgoing.length})</p>
          {outgoing.length === 0 ? (
            <p className="text-xs text-[var(--text-secondary)]">No outgoing</p>
          ) : (
            <RelationshipRows rows={outgoing} arrow="→" nodesById={nodesById} onSelectNode={props.onSelectNode} />
          )}
        </div>
      </CollapsibleSection>

      <CollapsibleSection title="Notes" open={sections.notes} onToggle={() => onToggleSection("notes")}>
        <textarea
          aria-label="Notes"
          placeholder="Add notes about this file..."
          value={editor.notes}
          onChange={(event) => editor.editNotes(event.target.value)}
          onBlur={editor.leaveNotes}
          className={NOTES_BOX}
        />
        <SaveLine state={editor.notesState} testId="notes-save-line" />
      </CollapsibleSection>

      <CollapsibleSection title="Tags" open={sections.tags} onToggle={() => onToggleSection("tags")}>
        <TagEditor tags={editor.tags} state={editor.tagsState} onEnter={editor.enterTags} onRemove={editor.removeTag} />
      </CollapsibleSection>

      <div className={joinClasses(CARD, "flex flex-col gap-2 p-4")}>
        <p className={HEADING}>Quick Actions</p>
        <button
          type="button"
          onClick={() => props.onOpenFile(node)}
          className="w-full rounded-lg bg-[var(--accent-primary)] px-3 py-2 text-sm font-semibold text-white hover:bg-[var(--accent-hover)]"
        >
          Open File
        </button>
        <button type="button" onClick={() => props.onRevealFile(node)} className={BORDERED_BUTTON}>
          Reveal in File Manager
        </button>
        <button
          type="button"
          aria-pressed={props.highlightActive}
          onClick={props.onToggleHighlight}
          className={
            props.highlightActive
              ? "w-full rounded-lg border border-transparent bg-[#fbbf24]/80 px-3 py-2 text-sm text-[#0f172a]"
              : BORDERED_BUTTON
          }
        >
          Highlight Relationships
        </button>
      </div>
    </>
  );
}
