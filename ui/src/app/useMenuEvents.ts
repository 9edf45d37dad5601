// The application menu's 23 events, each running its action once with the state of that moment.
import { useEffect } from "react";
import { MENU_EVENT_ACTIONS } from "../actions/menuEvents";
import { runAction } from "../actions/registry";
import { listen } from "../bridge";

export function useMenuEvents(): void {
  useEffect(() => {
    // A subscription whose removal is still on its way must not act a second time.
    let active = true;
    const subscriptions = Object.entries(MENU_EVENT_ACTIONS).map(([event, id]) =>
      listen(event, () => {
        if (active) runAction(id);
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
