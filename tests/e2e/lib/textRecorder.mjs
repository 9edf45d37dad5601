// Records in the page every text that the elements matching a selector show, in order and with the
// page's time, from the moment it is installed: a state that lasts a second is caught however late
// the test comes to look, and the order of the states is the page's own.
//
//   const line = await recordTexts(app, "[data-testid=notes-save-line]");
//   ...act...
//   await line.waitFor((text) => text === "Saved", "notes saved");
//   (await line.changes()).map((change) => change.text);   // ["", "Saving...", "Saved"]
import { waitFor } from "./boardControls.mjs";

export async function recordTexts(app, selector) {
  await app.browser.execute((selector) => {
    window.__textRecords ??= {};
    window.__textRecords[selector]?.observer.disconnect();
    const changes = [];
    // The texts of all matches, joined by "|"; null while nothing matches.
    const read = () => {
      const found = [...document.querySelectorAll(selector)];
      return found.length ? found.map((element) => element.textContent).join("|") : null;
    };
    const note = () => {
      const text = read();
      if (changes.length === 0 || changes.at(-1).text !== text) changes.push({ text, at: performance.now() });
    };
    const observer = new MutationObserver(note);
    observer.observe(document.documentElement, { subtree: true, childList: true, characterData: true });
    window.__textRecords[selector] = { observer, changes };
    note();
  }, selector);
  const changes = () => app.browser.execute((selector) => window.__textRecords[selector].changes.slice(), selector);
  return {
    // [{ text, at }] from the installation on, one entry per change.
    changes,
    texts: async () => (await changes()).map((change) => change.text),
    // Waits until the latest text satisfies `predicate`; answers the changes so far.
    waitFor: (predicate, what, timeout) =>
      waitFor(app, changes, (list) => predicate(list.at(-1).text), what, timeout),
  };
}
