// The Unicode font of the PDF report, for texts beyond what the standard Helvetica shows: the
// system's DejaVu Sans (Latin, Greek, Cyrillic and common symbols), built into the interface files
// and fetched the first time a report needs it.
import type { jsPDF as JsPdf } from "jspdf";
import boldUrl from "@system-fonts/DejaVuSans-Bold.ttf?url";
import regularUrl from "@system-fonts/DejaVuSans.ttf?url";
import { binaryString } from "./binaryString";
import type { FontWeight } from "./reportLayout";

export const UNICODE_FONT_FAMILY = "DejaVuSans";

const FILES: Record<FontWeight, { name: string; url: string }> = {
  normal: { name: "DejaVuSans.ttf", url: regularUrl },
  bold: { name: "DejaVuSans-Bold.ttf", url: boldUrl },
};

const WEIGHTS = Object.keys(FILES) as FontWeight[];

let loading: Promise<Record<FontWeight, string>> | null = null;

async function fetchFont(url: string): Promise<string> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`the report font ${url} could not be loaded (${response.status})`);
  return binaryString(new Uint8Array(await response.arrayBuffer()));
}

/** The font files' bytes, fetched once; a failed fetch is tried again by the next export. */
function loadFontFiles(): Promise<Record<FontWeight, string>> {
  loading ??= Promise.all(WEIGHTS.map((weight) => fetchFont(FILES[weight].url))).then(
    (files) => Object.fromEntries(WEIGHTS.map((weight, index) => [weight, files[index]])) as Record<FontWeight, string>,
    (failure: unknown) => {
      loading = null;
      throw failure;
    },
  );
  return loading;
}

/** Adds the Unicode font in regular and bold to `doc`, which embeds the glyphs it uses; answers its family. */
export async function addUnicodeFont(doc: JsPdf): Promise<string> {
  const files = await loadFontFiles();
  for (const weight of WEIGHTS) {
    doc.addFileToVFS(FILES[weight].name, files[weight]);
    doc.addFont(FILES[weight].name, UNICODE_FONT_FAMILY, weight, "Identity-H");
  }
  return UNICODE_FONT_FAMILY;
}
