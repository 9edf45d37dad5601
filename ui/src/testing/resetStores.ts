import { useNodeStore } from "../stores/nodeStore";
import { useProcessingStore } from "../stores/processingStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";

/** Puts the data stores back to their first state. */
export function resetDataStores() {
  useProjectStore.setState({
    projects: [],
    filteredProjects: [],
    currentProjectId: null,
    isLoading: false,
    isSwitching: false,
  });
  useNodeStore.setState({ nodes: [] });
  useRelationshipStore.setState({ relationships: [] });
  useProcessingStore.setState({ running: null, overlay: null, progress: null });
}
