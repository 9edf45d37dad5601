import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { aProject } from "../testing/records";
import { ProjectFormDialog } from "./ProjectFormDialog";

afterEach(cleanup);

const nameField = () => screen.getByPlaceholderText("e.g. Discovery Responses") as HTMLInputElement;
const descriptionField = () => screen.getByPlaceholderText("Add helpful context for this canvas...") as HTMLTextAreaElement;

describe("project form dialog", () => {
  it("refuses a blank name without sending anything", async () => {
    const onSubmit = vi.fn();
    render(<ProjectFormDialog mode="create" open onOpenChange={() => {}} onSubmit={onSubmit} />);
    fireEvent.change(nameField(), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    expect(await screen.findByText("Project name is required")).toBeTruthy();
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("sends the name and description trimmed, then asks to close; Enter in the name submits", async () => {
    const onSubmit = vi.fn().mockResolvedValue(undefined);
    const onOpenChange = vi.fn();
    render(<ProjectFormDialog mode="create" open onOpenChange={onOpenChange} onSubmit={onSubmit} />);
    expect(document.activeElement).toBe(nameField());
    fireEvent.change(nameField(), { target: { value: "  Smith v. Jones  " } });
    fireEvent.change(descriptionField(), { target: { value: "  exhibits \n" } });
    fireEvent.submit(nameField().form!);
    await vi.waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(onSubmit).toHaveBeenCalledWith({ name: "Smith v. Jones", description: "exhibits" });
  });

  it("shows the failure's message under the fields and stays open with what was typed", async () => {
    const onSubmit = vi.fn().mockRejectedValue("Failed to insert project: disk full");
    const onOpenChange = vi.fn();
    render(<ProjectFormDialog mode="create" open onOpenChange={onOpenChange} onSubmit={onSubmit} />);
    fireEvent.change(nameField(), { target: { value: "Case" } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    expect(await screen.findByText("Failed to insert project: disk full")).toBeTruthy();
    expect(nameField().value).toBe("Case");
    expect(onOpenChange).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: "Create" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("opens again without the failure of a command that ended after the dialog was closed", async () => {
    let fail: (message: string) => void = () => {};
    const onSubmit = () => new Promise<void>((_, reject) => (fail = reject));
    const dialog = (open: boolean) => <ProjectFormDialog mode="create" open={open} onOpenChange={() => {}} onSubmit={onSubmit} />;
    const { rerender } = render(dialog(true));
    fireEvent.change(nameField(), { target: { value: "Case" } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    rerender(dialog(false));
    await act(async () => fail("Failed to insert project: disk full"));
    rerender(dialog(true));
    expect(nameField().value).toBe("");
    expect(screen.queryByText("Failed to insert project: disk full")).toBeNull();
  });

  it("opens a rename with the project's values and sends no description once it is emptied", async () => {
    const onSubmit = vi.fn().mockResolvedValue(undefined);
    render(
      <ProjectFormDialog
        mode="rename"
        open
        initial={aProject(3, { name: "Old", description: "ctx" })}
        onOpenChange={() => {}}
        onSubmit={onSubmit}
      />,
    );
    expect(screen.getByText("Rename project")).toBeTruthy();
    expect(nameField().value).toBe("Old");
    expect(descriptionField().value).toBe("ctx");
    fireEvent.change(descriptionField(), { target: { value: "  " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await vi.waitFor(() => expect(onSubmit).toHaveBeenCalledWith({ name: "Old", description: undefined }));
  });
});
