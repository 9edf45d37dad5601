import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TooltipProvider } from "../kit";
import { aProject } from "../testing/records";
import { ProjectSidebar, type ProjectSidebarProps } from "./ProjectSidebar";

afterEach(cleanup);

function renderSidebar(props: Partial<ProjectSidebarProps>) {
  const handlers = {
    onToggleCollapse: vi.fn(),
    onCreate: vi.fn(),
    onSelect: vi.fn(),
    onRename: vi.fn(),
    onDelete: vi.fn(),
  };
  render(
    <TooltipProvider>
      <ProjectSidebar projects={[]} currentId={null} collapsed={false} isLoading={false} {...handlers} {...props} />
    </TooltipProvider>,
  );
  return handlers;
}

describe("project sidebar", () => {
  it.each([
    [{ isLoading: true }, null],
    [{ searchEmpty: false }, "No projects yet. Create one to start mapping."],
    [{ searchEmpty: true }, "No matches. Try a different search."],
  ])("with %j shows %j", (props, text) => {
    renderSidebar(props);
    if (text) expect(screen.getByText(text)).toBeTruthy();
    else expect(screen.getByRole("status", { name: "Loading" })).toBeTruthy();
  });

  it("marks the current project and lists descriptions", () => {
    renderSidebar({ projects: [aProject(2, { name: "Two", description: "ctx" }), aProject(1, { name: "One" })], currentId: 1 });
    expect(screen.getByText("One").closest("button")!.getAttribute("aria-current")).toBe("true");
    expect(screen.getByText("Two").closest("button")!.getAttribute("aria-current")).toBeNull();
    expect(screen.getByText("ctx")).toBeTruthy();
  });

  it.each(["Enter", " "])("opens the entry's menu from the actions control with %j, without selecting", async (key) => {
    const handlers = renderSidebar({ projects: [aProject(1, { name: "One" })] });
    fireEvent.keyDown(screen.getByLabelText("Project actions"), { key });
    fireEvent.click(await screen.findByRole("menuitem", { name: "Rename" }));
    expect(handlers.onRename).toHaveBeenCalledWith(expect.objectContaining({ id: 1 }));
    expect(handlers.onSelect).not.toHaveBeenCalled();
  });

  it("names the collapse button by what it does", () => {
    renderSidebar({ collapsed: true });
    expect(screen.getByLabelText("Expand project sidebar")).toBeTruthy();
  });
});
