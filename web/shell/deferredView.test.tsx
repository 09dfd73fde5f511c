import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, render, screen } from "@testing-library/react";
import { Component, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { deferredView } from "./deferredView";

function gate<T>() {
  let resolve: (value: T) => void = () => undefined;
  let reject: (reason: unknown) => void = () => undefined;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

class Boundary extends Component<{ children: ReactNode }, { failure: string | null }> {
  state = { failure: null };
  static getDerivedStateFromError(error: Error) {
    return { failure: error.message };
  }
  render() {
    return this.state.failure ? <p>failed: {this.state.failure}</p> : this.props.children;
  }
}

const listKey = (id: string) => ["list", id];

function List({ id }: { id: string }) {
  const query = useQuery<string>({ queryKey: listKey(id), queryFn: () => Promise.reject(new Error("the view read on its own")) });
  return <p>rows: {query.data ? String(query.data) : "none"}</p>;
}

function mount(node: ReactNode, client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  return render(
    <QueryClientProvider client={client}>
      <Boundary>{node}</Boundary>
    </QueryClientProvider>,
  );
}

describe("deferredView", () => {
  it("reads while the chunk loads, shows the fallback until it comes, and the view takes the read in flight", async () => {
    const chunk = gate<typeof List>();
    const read = gate<string>();
    const queryFn = vi.fn(() => read.promise);
    const load = vi.fn(() => chunk.promise);
    const View = deferredView<{ id: string }>(load, { fallback: <p>opening</p>, readAhead: ({ id }) => ({ queryKey: listKey(id), queryFn }) });

    const first = mount(<View id="m1" />);
    expect(screen.getByText("opening")).toBeTruthy();
    expect(queryFn).toHaveBeenCalledTimes(1);
    await act(async () => chunk.resolve(List));
    expect(screen.getByText("rows: none")).toBeTruthy();
    await act(async () => read.resolve("20,000"));
    expect(await screen.findByText("rows: 20,000")).toBeTruthy();
    first.unmount();

    // Loaded once: a later opening draws the view at once, and a key the cache holds is not read ahead again.
    const client = new QueryClient();
    client.setQueryData(listKey("m2"), "cached");
    mount(<View id="m2" />, client);
    expect(screen.getByText("rows: cached")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
    expect(queryFn).toHaveBeenCalledTimes(1);
  });

  it("fails the view for the error boundary when its chunk can't be loaded", async () => {
    const chunk = gate<typeof List>();
    const View = deferredView<{ id: string }>(() => chunk.promise);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { container } = mount(<View id="m1" />);
    expect(container.textContent).toBe("");
    await act(async () => chunk.reject(new Error("chunk gone")));
    expect(screen.getByText("failed: chunk gone")).toBeTruthy();
  });
});
