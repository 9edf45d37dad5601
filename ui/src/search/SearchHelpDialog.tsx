import { Dialog, DialogContent, DialogHeader } from "../kit";

export interface SearchHelpDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

const SHORTFORMS: { short: string; long: string; description: string }[] = [
  { short: "n:", long: "note:", description: "Search node notes" },
  { short: "t:", long: "tag:", description: "Search tags" },
  { short: "l:", long: "label:", description: "Search relationship label" },
  { short: "rel:", long: "relationship:", description: "Relationship label" },
  { short: "name:", long: "name:", description: "Filename or display name" },
  { short: "type:", long: "type:", description: "File type/extension (e.g., pdf, docx, folder, file)" },
  { short: "created:", long: "created:", description: "Created date (>, <, >=, <=, range .., or exact)" },
  { short: "modified:", long: "modified:", description: "Modified date (>, <, >=, <=, range .., or exact)" },
  { short: "project:", long: "project:", description: "Filter projects (sidebar only)" },
];

const PRECEDENCE = ["Parentheses ()", "NOT / -", "AND", "OR"];

const EXAMPLES: { query: string; description: string }[] = [
  { query: "note:deposition", description: "Highlights nodes whose notes contain 'deposition'." },
  {
    query: "note:deposition tag:witness tag:2024",
    description: "Highlights nodes whose notes contain 'deposition' AND have tags containing 'witness' AND '2024'.",
  },
  {
    query: "note:deposition OR note:testimony",
    description: "Highlights nodes whose notes contain either 'deposition' OR 'testimony'.",
  },
  {
    query: "note:contract AND (tag:draft OR tag:review)",
    description: "Highlights nodes with 'contract' in notes AND tags containing 'draft' OR 'review'.",
  },
  {
    query: "note:contract AND NOT tag:archived",
    description: "Highlights nodes with 'contract' in notes but without tags containing 'archived'.",
  },
  { query: "note:contract -tag:archived", description: "Same as above using '-' negation shorthand." },
  { query: "tag:urgent OR tag:priority", description: "Highlights nodes with tags containing 'urgent' OR 'priority'." },
  { query: "label:reply", description: "Highlights relationships (and their nodes) whose label contains 'reply'." },
  {
    query: "n:email OR n:call AND t:client",
    description: "Highlights nodes with 'email' in notes OR ('call' in notes AND 'client' in tags).",
  },
  {
    query: "type:pdf",
    description: "Highlights nodes whose file type/extension is pdf. Use type:folder or type:file as well.",
  },
  { query: "created:2024-01..2024-03", description: "Highlights nodes created between 2024-01 and 2024-03 (inclusive)." },
  {
    query: "modified:>2024-01-01 AND tag:active",
    description: "Highlights nodes modified after 2024-01-01 AND tagged with 'active'.",
  },
  {
    query: "project:alpha",
    description: "Filters the project sidebar to projects whose name/description/notes contain 'alpha'.",
  },
];

const HEADING = "mb-2 text-xs font-semibold tracking-wide text-[var(--text-secondary)] uppercase";
const TILE = "rounded-lg border border-[var(--border-color)] bg-[var(--bg-secondary)] px-3 py-2";

/** The query language at a glance: its prefixes, its precedence and examples. */
export function SearchHelpDialog({ open, onOpenChange }: SearchHelpDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="w-[90vw] max-w-6xl">
        <DialogHeader
          title="Search Help"
          description="Use nvim-style queries to filter projects or highlight nodes/relationships."
        />
        <div className="flex max-h-[70vh] flex-col gap-5 overflow-y-auto pr-1">
          <section>
            <h3 className={HEADING}>Shortforms</h3>
            <div className="grid grid-cols-2 gap-2">
              {SHORTFORMS.map((row) => (
                <div key={row.short} className={`${TILE} flex items-start justify-between gap-3`}>
                  <span className="font-mono text-sm text-[var(--accent-primary)]">{row.short}</span>
                  <div className="text-right">
                    <div className="font-mono text-sm">{row.long}</div>
                    <div className="text-xs text-[var(--text-secondary)]">{row.description}</div>
                  </div>
                </div>
              ))}
            </div>
          </section>
          <section>
            <h3 className={HEADING}>Precedence</h3>
            <ul className="list-disc pl-5 text-sm">
              {PRECEDENCE.map((item) => (
                <li key={item}>{item}</li>
              ))}
            </ul>
            <p className="mt-1 text-xs text-[var(--text-secondary)]">
              Examples: A OR B AND C → A OR (B AND C); use parentheses for clarity.
            </p>
          </section>
          <section>
            <h3 className={HEADING}>Examples</h3>
            <div className="grid gap-2">
              {EXAMPLES.map((example) => (
                <div key={example.query} className={TILE}>
                  <div className="font-mono text-sm">{example.query}</div>
                  <div className="text-xs text-[var(--text-secondary)]">{example.description}</div>
                </div>
              ))}
            </div>
          </section>
          <div className="flex flex-col gap-1 text-xs text-[var(--text-secondary)]">
            <p>
              Default search (no prefix) matches filename, display name, notes, and tags. Only relationship/label
              tokens affect arrows.
            </p>
            <p>Clear search via Escape or the X in the search box.</p>
          </div>
        </div>
      </DialogContent>
    </Dialog>
  );
}
