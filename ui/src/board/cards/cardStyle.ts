export interface CardState {
  selected: boolean;
  hovered: boolean;
  dropTarget: boolean;
  focused: boolean;
  dimmed: boolean;
  missing: boolean;
  /** the critical-path colour of the card's score, when the critical path is on */
  criticalColour?: string;
}

export interface CardStyle {
  opacity: number;
  bodyFill: string;
  bodyStroke: string;
  bodyStrokeWidth: number;
  shadowBlur: number;
  shadowColour: string;
  shadowOffsetY: number;
  bodyOpacity: number;
  headerFill: string;
  headerStroke: string;
  iconColour: string;
  labelColour: string;
}

/** Colours of a card by its state; the first condition that holds wins. */
export function cardStyle(state: CardState): CardStyle {
  const hovered = state.hovered || state.dropTarget;
  const { missing, focused, selected } = state;
  const scored = state.criticalColour !== undefined;
  let bodyStroke = "#38bdf8";
  if (missing) bodyStroke = "#f87171";
  else if (focused) bodyStroke = "#8b5cf6";
  else if (state.dropTarget) bodyStroke = "#22c55e";
  else if (selected) bodyStroke = "#facc15";
  else if (hovered) bodyStroke = "#0ea5e9";
  let bodyStrokeWidth = 1.5;
  if (missing || (!focused && selected)) bodyStrokeWidth = 3;
  else if (focused) bodyStrokeWidth = 4;
  else if (hovered) bodyStrokeWidth = 2.5;
  let shadowColour = "rgba(56,189,248,0.35)";
  if (missing) shadowColour = "rgba(248,113,113,0.45)";
  else if (focused) shadowColour = "rgba(139,92,246,0.6)";
  else if (selected) shadowColour = "rgba(250,204,21,0.5)";
  return {
    opacity: state.dimmed ? 0.35 : 1,
    bodyFill: hovered ? "#f0f9ff" : "#ffffff",
    bodyStroke,
    bodyStrokeWidth,
    shadowBlur: focused ? 25 : hovered || selected ? 20 : 8,
    shadowColour,
    shadowOffsetY: hovered ? 6 : 4,
    bodyOpacity: missing ? 0.85 : 1,
    headerFill: scored ? state.criticalColour! : missing ? "#fee2e2" : "#e0f2fe",
    headerStroke: missing ? "#f87171" : "#38bdf8",
    iconColour: missing ? "#b91c1c" : "#0f172a",
    labelColour: scored ? "#0f172a" : missing ? "#b91c1c" : "#0369a1",
  };
}
