import { memo } from "react";
import type { AppOperations } from "../../shared/appOperations";
import type { Id, Node, Relationship, Viewport } from "../../types";
import { CornerButtons } from "./CornerButtons";
import { FloatingToolbar } from "./FloatingToolbar";
import { NodeContextMenu } from "./NodeContextMenu";
import { RelationshipContextMenu } from "./RelationshipContextMenu";
import { RenameBox } from "./RenameBox";
import { runAction } from "../../actions/registry";
import type { BoardPageControlsState } from "./useBoardPageControls";

interface BoardPageControlsProps {
  controls: BoardPageControlsState;
  nodesById: ReadonlyMap<Id, Node>;
  relationships: readonly Relationship[];
  operations: AppOperations | null;
  gridVisible: boolean;
  liveView(): Viewport;
  zoomToFit(): void;
}

/**
 * What lies over the board's canvas: the context menus, the rename box, the toolbar and the corner
 * buttons. Kept out of the board's drawings of a moving view, which change none of its inputs.
 */
export const BoardPageControls = memo(function BoardPageControls(props: BoardPageControlsProps) {
  const { controls, operations } = props;
  const { menu, renaming } = controls;
  const renamed = renaming ? props.nodesById.get(renaming.nodeId) : undefined;
  const menuArrow =
    menu?.kind === "relationship" ? props.relationships.find((r) => r.id === menu.relationshipId) : undefined;
  return (
    <>
      <FloatingToolbar twoWay={controls.twoWay} onDirectionChange={controls.setTwoWay} />
      <CornerButtons
        gridVisible={props.gridVisible}
        onToggleGrid={() => runAction("toggleGrid")}
        onZoomToFit={props.zoomToFit}
      />
      {menu?.kind === "node" && (
        <NodeContextMenu
          node={menu.node}
          x={menu.x}
          y={menu.y}
          operations={operations}
          onRename={controls.startRename}
          onClose={controls.closeMenu}
        />
      )}
      {menu?.kind === "relationship" && menuArrow && (
        <RelationshipContextMenu
          relationship={menuArrow}
          x={menu.x}
          y={menu.y}
          operations={operations}
          onClose={controls.closeMenu}
        />
      )}
      {renaming && renamed && (
        <RenameBox
          key={`${renaming.nodeId}`}
          node={renamed}
          initialText={renaming.text}
          liveView={props.liveView}
          onCommit={(node, name) => operations?.onRenameNode(node, name)}
          onClose={controls.endRename}
        />
      )}
    </>
  );
});
