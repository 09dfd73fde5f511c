import { act, cleanup, fireEvent, render, renderHook, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ContextMenu } from "./ContextMenu";
import { Checkbox, DateInput, FormField, FormGrid, SelectInput, TextArea, TextInput } from "./fields";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { askToDiscardTypedText, closeForIdleLock, hasTypedText, installCloseGuard, resetCloseGuardForTest } from "../closeGuard";
import { Notices } from "./Notices";
import { ConfirmSheet, discardQuestionTitle, SheetDialog, useSheetSubmit, type SheetDialogProps } from "./SheetDialog";

afterEach(cleanup);

function NameSheet(props: Partial<SheetDialogProps>) {
  const [name, setName] = useState("");
  const [notes, setNotes] = useState("");
  return (
    <SheetDialog title="Add witness" onCancel={() => {}} onSubmit={() => {}} {...props}>
      <FormGrid>
        <FormField label="Name">
          <TextInput value={name} onChange={setName} />
        </FormField>
        <FormField label="Notes" wide>
          <TextArea value={notes} onChange={setNotes} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

describe("SheetDialog", () => {
  it("is a named dialog that focuses its first field and submits on Enter", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    render(<NameSheet onSubmit={onSubmit} />);
    expect(screen.getByRole("dialog", { name: "Add witness" })).toBeInTheDocument();
    expect(screen.getByLabelText("Name")).toHaveFocus();
    expect(screen.getByRole("button", { name: "Save" })).toBeEnabled();
    await user.keyboard("Ada{Enter}");
    expect(onSubmit).toHaveBeenCalledOnce();
  });

  it("inserts a line break on Enter in a text area instead of submitting", async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    render(<NameSheet onSubmit={onSubmit} />);
    await user.click(screen.getByLabelText("Notes"));
    await user.keyboard("one{Enter}two");
    expect(screen.getByLabelText("Notes")).toHaveValue("one\ntwo");
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it.each([
    ["busy", { busy: true }, "Saving…"],
    ["not submittable", { canSubmit: false }, "Save"],
  ])("does not submit while %s", async (_name, props, label) => {
    const user = userEvent.setup();
    const onSubmit = vi.fn();
    render(<NameSheet onSubmit={onSubmit} {...props} />);
    expect(screen.getByRole("button", { name: label })).toBeDisabled();
    await user.keyboard("x{Enter}");
    fireEvent.submit(screen.getByRole("dialog"));
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("cancels by Cancel, Close, Escape and a press that starts on the backdrop, also while busy", async () => {
    const user = userEvent.setup();
    const onCancel = vi.fn();
    render(<NameSheet onCancel={onCancel} busy />);
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await user.click(screen.getByRole("button", { name: "Close" }));
    await user.keyboard("{Escape}");
    fireEvent.mouseDown(document.querySelector(".sheet-scrim")!);
    expect(onCancel).toHaveBeenCalledTimes(4);
    fireEvent.mouseDown(screen.getByLabelText("Name"));
    fireEvent.mouseUp(document.querySelector(".sheet-scrim")!);
    fireEvent.click(document.querySelector(".sheet-scrim")!);
    expect(onCancel).toHaveBeenCalledTimes(4);
  });

  it("keeps Escape from the page behind it", async () => {
    const user = userEvent.setup();
    const pageKeys = vi.fn();
    document.body.addEventListener("keydown", pageKeys);
    render(<NameSheet />);
    await user.keyboard("{Escape}");
    document.body.removeEventListener("keydown", pageKeys);
    expect(pageKeys).not.toHaveBeenCalled();
  });

  it("lets a context menu over it take Escape first", async () => {
    const user = userEvent.setup();
    const onCancel = vi.fn();
    const onClose = vi.fn();
    render(
      <>
        <NameSheet onCancel={onCancel} />
        <ContextMenu x={0} y={0} items={[{ label: "Paste", onSelect: () => {} }]} onClose={onClose} />
      </>,
    );
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledOnce();
    expect(onCancel).not.toHaveBeenCalled();
  });

  it("keeps Tab inside the sheet and gives the focus back when it closes", async () => {
    const user = userEvent.setup();
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button onClick={() => setOpen(true)}>Add</button>
          {open ? <NameSheet onCancel={() => setOpen(false)} /> : null}
        </>
      );
    }
    render(<Page />);
    await user.click(screen.getByRole("button", { name: "Add" }));
    expect(screen.getByLabelText("Name")).toHaveFocus();
    await user.keyboard("{Shift>}{Tab}{/Shift}");
    expect(screen.getByRole("button", { name: "Close" })).toHaveFocus();
    await user.keyboard("{Shift>}{Tab}{/Shift}");
    expect(screen.getByRole("button", { name: "Save" })).toHaveFocus();
    await user.keyboard("{Tab}");
    expect(screen.getByRole("button", { name: "Close" })).toHaveFocus();
    await user.keyboard("{Escape}");
    expect(screen.getByRole("button", { name: "Add" })).toHaveFocus();
  });

  it.each([
    [{}, true],
    [{ danger: false }, false],
  ])("ConfirmSheet %j has a danger button: %s", async (props, danger) => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<ConfirmSheet title="Remove person?" confirmLabel="Remove" onCancel={() => {}} onConfirm={onConfirm} {...props} />);
    const button = screen.getByRole("button", { name: "Remove" });
    expect(button.classList.contains("danger")).toBe(danger);
    expect((screen.getByRole("dialog") as HTMLElement).style.width).toBe("440px");
    await user.click(button);
    expect(onConfirm).toHaveBeenCalledOnce();
  });
});

describe("form fields", () => {
  it("report the new value itself", async () => {
    const user = userEvent.setup();
    const changes: unknown[] = [];
    render(
      <>
        <FormField label="Email" hint="Where invitations go">
          <TextInput type="email" mono value="" onChange={(value) => changes.push(value)} />
        </FormField>
        <SelectInput
          value="a"
          onChange={(value) => changes.push(value)}
          options={[
            { value: "a", label: "Alpha" },
            { value: "b", label: "Beta" },
          ]}
        />
        <DateInput value="" onChange={(value) => changes.push(value)} />
        <Checkbox checked={false} label="Notify" onChange={(value) => changes.push(value)} />
      </>,
    );
    await user.type(screen.getByLabelText("Email"), "x");
    await user.selectOptions(screen.getByRole("combobox"), "b");
    fireEvent.change(document.querySelector('input[type="date"]')!, { target: { value: "2025-03-04" } });
    await user.click(screen.getByLabelText("Notify"));
    expect(changes).toEqual(["x", "b", "2025-03-04", true]);
    expect(screen.getByLabelText("Email")).toHaveClass("input", "mono");
    expect(screen.getByLabelText("Email")).toHaveAttribute("spellcheck", "false");
    expect(screen.getByRole("img", { name: "Where invitations go" })).toHaveAttribute("title", "Where invitations go");
  });

  it("show a hint icon only with a hint and span the grid when wide", () => {
    render(
      <FormGrid>
        <FormField label="Plain">
          <TextInput value="" onChange={() => {}} />
        </FormField>
        <FormField label="Wide" wide>
          <TextArea value="" onChange={() => {}} />
        </FormField>
      </FormGrid>,
    );
    expect(screen.queryByRole("img")).toBeNull();
    expect(screen.getByText("Wide").closest("label")).toHaveClass("form-field", "wide");
    expect(screen.getByLabelText("Wide")).toHaveAttribute("rows", "4");
  });
});

describe("a sheet's submit", () => {
  it.each([
    ["succeeds", () => Promise.resolve(true), true],
    ["answers something", () => Promise.resolve({ id: "p1" }), true],
    ["answers false", () => Promise.resolve(false), false],
    ["answers null", () => Promise.resolve(null), false],
    ["throws", () => Promise.reject(new Error("offline")), false],
  ])("closes the sheet only on success, when the action %s", async (_, action, closes) => {
    const onClose = vi.fn();
    const { result } = renderHook(() => useSheetSubmit(onClose));
    await act(() => result.current.submit(action).catch(() => {}));
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(result.current.busy).toBe(false);
  });
});

describe("typed text and the window's close", () => {
  afterEach(() => {
    resetCloseGuardForTest();
    shell?.uninstall();
  });
  let shell: FakeBridge | undefined;

  function windowWith(sheet: boolean) {
    return render(
      <>
        {sheet ? <NameSheet onCancel={() => {}} /> : null}
        <Notices />
      </>,
    );
  }

  it("holds the window's close while a sheet is open, and closes it unasked while nothing was typed", async () => {
    shell = installFakeBridge();
    installCloseGuard();
    windowWith(true);
    expect(shell.operations("event.listen")).toEqual([{ event: "close-requested" }]);
    // Untouched, the window closes without a question.
    act(() => shell!.fire("close-requested"));
    await vi.waitFor(() => expect(shell!.operations("window.destroy")).toHaveLength(1));
    expect(screen.queryByRole("dialog", { name: discardQuestionTitle })).toBeNull();
  });

  it("asks once a field holds typed text: Escape keeps the window and the text, Discard closes it", async () => {
    shell = installFakeBridge();
    installCloseGuard();
    const user = userEvent.setup();
    windowWith(true);
    await user.type(screen.getByLabelText("Notes"), "Met the witness at noon");
    act(() => shell!.fire("close-requested"));
    const question = await screen.findByRole("dialog", { name: discardQuestionTitle });
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: discardQuestionTitle })).toBeNull();
    expect(screen.getByLabelText("Notes")).toHaveValue("Met the witness at noon");
    expect(shell.operations("window.destroy")).toHaveLength(0);
    // Kept: the shell is asked to hand over the next close as well.
    expect(shell.operations("event.listen")).toHaveLength(2);
    expect(question).not.toBeInTheDocument();

    act(() => shell!.fire("close-requested"));
    await user.click(within(await screen.findByRole("dialog", { name: discardQuestionTitle })).getByRole("button", { name: "Discard" }));
    await vi.waitFor(() => expect(shell!.operations("window.destroy")).toHaveLength(1));
  });

  it("signing out asks the same, a checkbox is not typed text, and the idle lock asks nothing", async () => {
    const user = userEvent.setup();
    const view = render(
      <>
        <SheetDialog title="Flags" onCancel={() => {}} onSubmit={() => {}}>
          <Checkbox checked={false} onChange={() => {}} label="Key" />
        </SheetDialog>
        <Notices />
      </>,
    );
    await user.click(screen.getByRole("checkbox"));
    expect(hasTypedText()).toBe(false);
    view.unmount();
    windowWith(true);
    await user.type(screen.getByLabelText("Name"), "Ada");
    const asked = askToDiscardTypedText();
    await screen.findByRole("dialog", { name: discardQuestionTitle });
    closeForIdleLock();
    await expect(asked).resolves.toBe(true);
  });
});
