import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { FileText } from "lucide-react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AreaToolbar, SubTabs } from "./AreaToolbar";
import { EmptyInspector, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, Prose } from "./Inspector";

afterEach(cleanup);

describe("inspector parts", () => {
  it("KeyValueList leaves out null, absent and empty values but keeps 0", () => {
    render(
      <KeyValueList
        rows={[
          ["Filed", null],
          ["Court", ""],
          ["Judge", undefined],
          ["Case no.", "1:24-cv-0193"],
          ["Pages", 0],
        ]}
      />,
    );
    expect(screen.getAllByRole("term").map((term) => term.textContent)).toEqual(["Case no.", "Pages"]);
    expect(screen.getByText("0")).toBeInTheDocument();
  });

  it.each([
    [0, "0"],
    [7, "7"],
    [undefined, null],
  ])("InspectorSection with count %j shows pill %j", (count, pill) => {
    const { container } = render(<InspectorSection title="Exhibits" count={count} />);
    expect(container.querySelector(".pill")?.textContent ?? null).toBe(pill);
  });

  it("is a named, selectable aside with a head; EmptyInspector adds nothing", () => {
    const { container } = render(
      <>
        <Inspector>
          <InspectorHead icon={<FileText className="i" />} title="Email to counsel" sub="EV-0012" />
          <Prose>
            <p>Text</p>
          </Prose>
        </Inspector>
        <EmptyInspector />
      </>,
    );
    const aside = screen.getByRole("complementary", { name: "Inspector" });
    expect(aside).toHaveClass("inspector", "selectable");
    expect(within(aside).getByRole("heading", { level: 3 })).toHaveTextContent("Email to counsel");
    expect(container.children).toHaveLength(1);
  });

  it("LinkRow is a button only with an action", async () => {
    const user = userEvent.setup();
    const onClick = vi.fn();
    render(
      <>
        <LinkRow icon={<FileText />} label="Deposition of A. Smith" detail="3 Mar" onClick={onClick} />
        <LinkRow icon={<FileText />} label="Static" />
      </>,
    );
    await user.click(screen.getByRole("button", { name: /Deposition/ }));
    screen.getByRole("button").focus();
    await user.keyboard("{Enter}");
    expect(onClick).toHaveBeenCalledTimes(2);
    expect(screen.getAllByRole("button")).toHaveLength(1);
    expect(screen.getByText("Static").closest(".link-row")).not.toHaveClass("clickable");
  });
});

describe("AreaToolbar", () => {
  it.each([
    [12500, "12,500"],
    ["many", "many"],
  ])("shows count %j as %j", (count, text) => {
    render(<AreaToolbar title="Evidence" count={count} />);
    expect(screen.getByText(text)).toHaveClass("n");
  });

  it("shows neither switch nor filter without their callbacks", () => {
    render(<AreaToolbar title="Facts" />);
    expect(screen.queryByRole("button")).toBeNull();
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("reports filter text and toggles the inspector", async () => {
    const user = userEvent.setup();
    const onFilter = vi.fn();
    const onToggle = vi.fn();
    render(
      <AreaToolbar title="People" filter="" onFilter={onFilter} inspector onToggleInspector={onToggle}>
        <button className="btn">Add person…</button>
      </AreaToolbar>,
    );
    await user.type(screen.getByPlaceholderText("Filter"), "s");
    expect(onFilter).toHaveBeenCalledWith("s");
    const toggle = screen.getByRole("button", { name: "Show or hide inspector" });
    expect(toggle).toHaveClass("on");
    expect(toggle).toHaveAttribute("title", "Inspector");
    await user.click(toggle);
    expect(onToggle).toHaveBeenCalledOnce();
  });
});

describe("SubTabs", () => {
  it("shows counts above 0 and reports every click, the active tab too", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(
      <SubTabs
        tabs={[
          { key: "open", label: "Open", count: 3 },
          { key: "done", label: "Done", count: 0 },
        ]}
        active="open"
        onChange={onChange}
      />,
    );
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((tab) => tab.textContent)).toEqual(["Open3", "Done"]);
    expect(tabs[0]).toHaveAttribute("aria-selected", "true");
    await user.click(tabs[0]);
    await user.click(tabs[1]);
    expect(onChange.mock.calls).toEqual([["open"], ["done"]]);
  });
});
