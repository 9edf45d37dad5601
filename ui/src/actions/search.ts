import { defineAction } from "./action";

/** The top bar's search box. */
export const SEARCH_INPUT_ID = "search-input";

export const search = defineAction({
  id: "search",
  label: "Search",
  keys: ["Mod", "F"],
  run: () => document.getElementById(SEARCH_INPUT_ID)?.focus(),
});

export const showSearchHelp = defineAction({
  id: "showSearchHelp",
  label: "Search Help",
  keys: ["Mod", "Shift", "/"],
  run: (operations) => operations.showSearchHelp?.(),
});
