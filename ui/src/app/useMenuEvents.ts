// The application menu's 23 events, each running its action once with the state of that moment.
import { useEffect } from "react";
import type { FieldHistoryStep } from "../actions/keyMap";
import { MENU_EVENT_ACTIONS } from "../actions/menuEvents";
import { runAction } from "../actions/registry";
import { listen } from "../bridge";
import { runMenuHistoryInFocusedField } from "./focusedField";

// Undo and Redo chosen while a text field or dialog has the focus act on that field's text.
const FIELD_HISTORY_EVENTS: Readonly<Record<string, FieldHistoryStep>> = {
  "menu://undo": "undo",
  "menu://redo": "redo",
};

export function useMenuEvents(): void {
  useEffect(() => {
    // A subscription whose removal is still on its way must not act a second time.
    let active = true;
    const subscriptions = Object.entries(MENU_EVENT_ACTIONS).map(([event, id]) =>
      listen(event, () => {
        if (!active) return;
        const step = FIELD_HISTORY_EVENTS[event];
        if (step && runMenuHistoryInFocusedField(step)) return;
        runAction(id);
      }),
    );
    for (const subscription of subscriptions) {
      subscription.catch((failure) => console.error("[app] event subscription failed", failure));
    }
    return () => {
      active = false;
      for (const subscription of subscriptions) subscription.then((unlisten) => unlisten()).catch(() => {});
    };
  }, []);
}
