// The reading machine on the window's one 60 ms ticker, for the views.

import { useCallback, useEffect, useRef, useState } from "react";
import { oncePerFrame } from "../../shell/kit";
import { ReadingMachine, type ReadingOutcome } from "./reading";

export const readingTickMs = 60;

function prefersReducedMotion(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

export interface Reading extends ReadingOutcome {
  done: boolean;
  reset(): void;
  push(event: string, data: unknown): void;
  status(text: string): void;
  fail(text: string): void;
  ended(): void;
}

export function useReading(): Reading {
  const machine = useRef<ReadingMachine | null>(null);
  if (machine.current === null) machine.current = new ReadingMachine(Date.now(), prefersReducedMotion);
  const [outcome, setOutcome] = useState<ReadingOutcome>(machine.current.outcome);
  const timer = useRef<ReturnType<typeof setInterval> | undefined>(undefined);
  // Events come in bursts, one message each, and the ticker runs on its own
  // clock: the view is drawn once a frame, not once an event or a tick.
  const [soon] = useState(() => oncePerFrame<ReadingMachine>((machine) => setOutcome(machine.outcome)));

  const stopTicker = () => {
    clearInterval(timer.current);
    timer.current = undefined;
  };
  const startTicker = useCallback(() => {
    if (timer.current !== undefined) return;
    timer.current = setInterval(() => {
      const reading = machine.current as ReadingMachine;
      reading.tick(Date.now());
      soon.push(reading);
      if (reading.outcome.drained || reading.outcome.error) stopTicker();
    }, readingTickMs);
  }, []);
  useEffect(() => stopTicker, []);

  const reading = machine.current;
  useEffect(() => soon.cancel, [soon]);
  const publishSoon = () => soon.push(reading);
  const publish = () => {
    soon.cancel();
    setOutcome(reading.outcome);
  };
  return {
    ...outcome,
    done: outcome.payload !== null,
    reset: () => {
      stopTicker();
      reading.reset(Date.now());
      publish();
    },
    push: (event, data) => {
      reading.push(event, data);
      publishSoon();
      startTicker();
    },
    status: (text) => {
      reading.status(text);
      publish();
    },
    fail: (text) => {
      reading.fail(text);
      publish();
    },
    ended: () => {
      reading.ended();
      startTicker();
    },
  };
}
