// The "Preferences" dialog: the application preferences in five tabs and the manual update. It stays
// mounted while closed, so the tab, the edited terms and the update status last as long as the program.
import { Monitor, Moon, Sun } from "lucide-react";
import { type ReactNode, useState } from "react";
import { Button, ConfirmDialog, Dialog, DialogContent, DialogHeader, ToggleRow, joinClasses } from "../kit";
import { usePreferencesStore } from "../stores/preferencesStore";
import { useManualUpdate } from "../updater/useManualUpdate";
import { PreferenceSlider } from "./PreferenceSlider";
import { SensitiveTerms } from "./SensitiveTerms";
import { ThemeTile } from "./ThemeTile";
import { UpdatesTab } from "./UpdatesTab";
import { keepPreference } from "./keepPreference";
import { usePrivilegeTermsEditor } from "./usePrivilegeTermsEditor";

export const PREFERENCE_TABS = ["Canvas", "Appearance", "Privilege Shield", "General", "Updates"] as const;
export type PreferenceTab = (typeof PREFERENCE_TABS)[number];

export interface PreferencesDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

const store = () => usePreferencesStore.getState();

type FlagField = "gridDefault" | "alignDefault" | "snapDefault" | "privilegePathDefault" | "privilegeTagsDefault";
type FlagSetter = "setGridDefault" | "setAlignDefault" | "setSnapDefault" | "setPrivilegePathDefault" | "setPrivilegeTagsDefault";
/** Label, description, the store field shown and its setter. */
type ToggleDefinition = [string, string, FlagField, FlagSetter];

const CANVAS_TOGGLES: ToggleDefinition[] = [
  ["Grid visible by default", "New projects start with the background grid toggled on.", "gridDefault", "setGridDefault"],
  ["Alignment guides by default", "Show smart guides when positioning nodes in new projects.", "alignDefault", "setAlignDefault"],
  ["Snap to grid by default", "New projects start with snap-to-grid enabled.", "snapDefault", "setSnapDefault"],
];

const PRIVILEGE_TOGGLES: ToggleDefinition[] = [
  ["Match file paths", "Flag nodes whose file path contains sensitive terms.", "privilegePathDefault", "setPrivilegePathDefault"],
  ["Match tags", "Flag nodes whose tags contain sensitive terms.", "privilegeTagsDefault", "setPrivilegeTagsDefault"],
];
const Label = ({ children }: { children: string }) => <span className="font-semibold">{children}</span>;
const Heading = ({ children }: { children: string }) => <h3 className="text-sm font-semibold">{children}</h3>;

export function PreferencesDialog({ open, onOpenChange }: PreferencesDialogProps) {
  const [tab, setTab] = useState<PreferenceTab>("Canvas");
  const [resetOpen, setResetOpen] = useState(false);
  const terms = usePrivilegeTermsEditor(open);
  const update = useManualUpdate();
  const prefs = usePreferencesStore();

  const toggles = (rows: ToggleDefinition[]) =>
    rows.map(([label, description, field, setter]) => (
      <ToggleRow
        key={field}
        label={<Label>{label}</Label>}
        description={description}
        checked={prefs[field]}
        onChange={(value) => keepPreference(store()[setter](value))}
      />
    ));

  const canvas = <div className="flex flex-col gap-3">{toggles(CANVAS_TOGGLES)}</div>;

  const appearance = (
    <div className="flex flex-col gap-5">
      <div className="flex flex-col gap-2">
        <Heading>Theme</Heading>
        <div className="flex gap-3">
          <ThemeTile label="Light" icon={<Sun size={24} />} selected={prefs.theme === "light"} onSelect={() => keepPreference(store().setTheme("light"))} />
          <ThemeTile label="Dark" icon={<Moon size={24} />} selected={prefs.theme === "dark"} onSelect={() => keepPreference(store().setTheme("dark"))} />
          <ThemeTile label="System" icon={<Monitor size={24} />} selected={prefs.theme === "system"} onSelect={() => keepPreference(store().setTheme("system"))} />
        </div>
      </div>
      <div className="flex flex-col gap-2">
        <Heading>Arrow thickness</Heading>
        <PreferenceSlider
          label="Arrow thickness"
          min={1}
          max={5}
          step={1}
          value={prefs.arrowThickness}
          onChange={(value) => keepPreference(store().setArrowThickness(value))}
        />
        <p className="text-xs text-[var(--text-secondary)]">Applies globally to all projects.</p>
      </div>
      <div className="flex flex-col gap-2">
        <Heading>Arrow label font size</Heading>
        <PreferenceSlider
          label="Arrow label font size"
          min={10}
          max={18}
          step={2}
          value={prefs.arrowLabelFontSize}
          onChange={(value) => keepPreference(store().setArrowLabelFontSize(value))}
        />
      </div>
    </div>
  );

  const privilege = (
    <div className="flex flex-col gap-4">
      <p className="text-sm text-[var(--text-secondary)]">Choose which fields are scanned for privileged/confidential markers.</p>
      {toggles(PRIVILEGE_TOGGLES)}
      <SensitiveTerms editor={terms} />
      <p className="rounded-lg border border-[var(--border-color)] px-3 py-2 text-xs text-[var(--text-secondary)]">
        Shields on the canvas and exports respect these settings. Disable both to suppress privilege highlighting.
      </p>
    </div>
  );

  const general = (
    <div className="flex flex-col items-start gap-3">
      <p className="text-sm text-[var(--text-secondary)]">Manage global defaults.</p>
      <Button variant="outline" onClick={() => setResetOpen(true)}>
        Reset all preferences
      </Button>
    </div>
  );

  const panels: Record<PreferenceTab, ReactNode> = {
    Canvas: canvas,
    Appearance: appearance,
    "Privilege Shield": privilege,
    General: general,
    Updates: <UpdatesTab update={update} />,
  };

  return (
    <>
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent className="w-[90vw] max-w-6xl">
          <DialogHeader title="Preferences" description="Defaults for new projects and canvas behavior." />
          <div className="flex min-h-[360px] gap-4">
            <div role="tablist" aria-orientation="vertical" className="flex w-[160px] shrink-0 flex-col gap-1">
              {PREFERENCE_TABS.map((name) => (
                <button
                  key={name}
                  type="button"
                  role="tab"
                  aria-selected={tab === name}
                  onClick={() => setTab(name)}
                  className={joinClasses(
                    "rounded-lg px-3 py-2 text-left text-sm transition-colors",
                    tab === name
                      ? "bg-[var(--accent-primary)]/15 text-[var(--text-primary)] outline outline-1 outline-[var(--accent-primary)]"
                      : "bg-[var(--bg-primary)] text-[var(--text-secondary)] hover:bg-[var(--bg-tertiary)]",
                  )}
                >
                  {name}
                </button>
              ))}
            </div>
            <div role="tabpanel" aria-label={tab} className="min-w-0 flex-1 overflow-y-auto rounded-xl border border-[var(--border-color)] p-4">
              {panels[tab]}
            </div>
          </div>
        </DialogContent>
      </Dialog>
      <ConfirmDialog
        open={resetOpen}
        onOpenChange={setResetOpen}
        title="Reset preferences"
        description="This will restore all preferences to their defaults."
        confirmText="Reset"
        onConfirm={async () => {
          try {
            await store().resetPreferences();
          } catch (failure) {
            console.error("[app] failed to reset preferences", failure);
            throw failure;
          }
        }}
      />
    </>
  );
}
