// JSON text indented by two spaces, as JSON.stringify(value, null, 2) writes it, for values that
// came out of JSON (plain objects, arrays, strings, numbers, booleans, null). The text is gathered
// in pieces and joined once: for a package of hundreds of megabytes this is several times faster
// than JSON.stringify's own indenting, which keeps copying its growing text.

/** JSON.stringify(value, null, 2) for JSON data, in one join. */
export function indentedJson(value: unknown): string {
  const pieces: string[] = [];
  write(value, "", pieces);
  return pieces.join("");
}

const hasNoJsonForm = (value: unknown) =>
  value === undefined || typeof value === "function" || typeof value === "symbol";

function write(value: unknown, indent: string, pieces: string[]): void {
  if (Array.isArray(value)) {
    if (value.length === 0) {
      pieces.push("[]");
      return;
    }
    const inner = `${indent}  `;
    pieces.push(`[\n${inner}`);
    value.forEach((item, index) => {
      if (index > 0) pieces.push(`,\n${inner}`);
      // As in JSON.stringify, an item that has no JSON form is written as null.
      if (hasNoJsonForm(item)) pieces.push("null");
      else write(item, inner, pieces);
    });
    pieces.push(`\n${indent}]`);
    return;
  }
  if (value !== null && typeof value === "object") {
    // Members that have no JSON form are left out, as JSON.stringify leaves them out.
    const entries = Object.entries(value).filter(([, member]) => !hasNoJsonForm(member));
    if (entries.length === 0) {
      pieces.push("{}");
      return;
    }
    const inner = `${indent}  `;
    pieces.push(`{\n${inner}`);
    entries.forEach(([key, member], index) => {
      if (index > 0) pieces.push(`,\n${inner}`);
      pieces.push(`${JSON.stringify(key)}: `);
      write(member, inner, pieces);
    });
    pieces.push(`\n${indent}}`);
    return;
  }
  pieces.push(JSON.stringify(value));
}
