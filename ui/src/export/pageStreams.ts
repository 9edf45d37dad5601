// The writer compresses the content of every page when the document is put out, all in one piece
// of work that would hold the window for seconds in a long report. The report compresses each page
// with the writer's own filters as soon as the page is drawn, between the pauses of its drawing;
// the output then finds each page's stream done. A content that was not done ahead is compressed
// as usual, so the bytes never depend on it.
import type { jsPDF as JsPdf } from "jspdf";

type Filters = string[];
type Filtered = { data: string; reverseChain: string };
type FilterStep = (data: string, filters: Filters) => Filtered;

interface WriterApi {
  API: Record<string, unknown>;
}

/** Streams compressed ahead: content → the filters' names → the result. */
const done = new Map<string, { filters: string; result: Filtered }>();
let filter: FilterStep | null = null;

const filterKey = (filters: Filters) => filters.join(" ");

/** Puts the lookup of streams done ahead in front of the writer's filter step, once. */
export function registerPageStreams(writer: WriterApi) {
  if (filter) return;
  const original = writer.API.processDataByFilters as FilterStep;
  filter = (data, filters) => original.call(writer.API, data, filters);
  writer.API.processDataByFilters = (data: string, filters: Filters) => {
    const ahead = done.get(data);
    if (ahead && ahead.filters === filterKey(filters)) return ahead.result;
    return original.call(writer.API, data, filters);
  };
}

interface WriterInternals {
  pages: string[][];
  getFilters(): Filters;
}

/** The content stream of page `pageNumber` (from 1) of `doc` as the output will join it. */
function pageContent(doc: JsPdf, pageNumber: number): string {
  return (doc.internal as unknown as WriterInternals).pages[pageNumber].join("\n");
}

/** Compresses the content of page `pageNumber` of `doc`, which is drawn and will not change again. */
export function compressPageAhead(doc: JsPdf, pageNumber: number) {
  if (!filter) throw new Error("the page streams are not registered with the writer");
  const filters = (doc.internal as unknown as WriterInternals).getFilters();
  const content = pageContent(doc, pageNumber);
  done.set(content, { filters: filterKey(filters), result: filter(content, filters) });
}

/** Drops the streams compressed ahead, once the document is put out. */
export function forgetPagesAhead() {
  done.clear();
}
