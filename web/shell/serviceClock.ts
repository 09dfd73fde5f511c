// The service's clock as this window knows it. This computer's clock may be
// set minutes or hours off the service's, and time that passes on the service
// (a running timer started there, which day it is for the firm) must be shown
// by the service's clock. The offset is measured from the Date header of the
// service's metadata reply, which the shell passes on: the header is the
// service's time cut to the second, taken between sending and receiving, so
// each reply bounds the offset from both sides; replies are intersected and
// the middle is used, which is within about half a second plus half the
// round trip.

import { useEffect } from "react";
import { apiMeta } from "../bridge";
import { createStore, useStore } from "./store";

interface ClockReading {
  /** The service's time minus this computer's, in milliseconds. */
  offsetMs: number;
  /** The bounds the replies put on it. */
  low: number;
  high: number;
  /** When (this computer's time) it was last measured; 0 for never. */
  measuredAt: number;
}

const unmeasured: ClockReading = { offsetMs: 0, low: -Infinity, high: Infinity, measuredAt: 0 };
const serviceClock = createStore<ClockReading>(unmeasured);

/** Measured again after this long, for a computer's clock that is set or drifts meanwhile. */
const measureEveryMs = 10 * 60_000;

/** Takes a reply's Date header, sent at `sentAt` and received at `receivedAt` by this computer's clock. */
export function noteServiceDate(header: string, sentAt: number, receivedAt: number): void {
  const service = Date.parse(header);
  if (Number.isNaN(service) || receivedAt < sentAt) return;
  const low = service - receivedAt;
  const high = service + 1_000 - sentAt;
  serviceClock.set((before) => {
    // A reply that does not fit the earlier ones means this computer's clock was set meanwhile.
    const fits = Math.max(before.low, low) <= Math.min(before.high, high);
    const bounds = fits ? { low: Math.max(before.low, low), high: Math.min(before.high, high) } : { low, high };
    return { ...bounds, offsetMs: Math.round((bounds.low + bounds.high) / 2), measuredAt: receivedAt };
  });
}

/** The service's time now, or at the given moment of this computer's clock. */
export function serviceNow(localNow: number = Date.now()): number {
  return localNow + serviceClock.get().offsetMs;
}

let measuring: Promise<void> | null = null;

/** Reads the service's clock once more unless it was read lately; a failure leaves the last reading. */
export function measureServiceClock(): Promise<void> {
  const { measuredAt } = serviceClock.get();
  if (measuring || (measuredAt !== 0 && Date.now() - measuredAt < measureEveryMs)) return measuring ?? Promise.resolve();
  const sentAt = Date.now();
  measuring = apiMeta<{ serviceDate?: unknown } | null>()
    .then((meta) => {
      if (meta && typeof meta.serviceDate === "string") noteServiceDate(meta.serviceDate, sentAt, Date.now());
    })
    .catch(() => undefined)
    .finally(() => {
      measuring = null;
    });
  return measuring;
}

/** The service's time minus this computer's, in milliseconds; measures it when due and renders again when it changes. */
export function useServiceOffset(): number {
  const { offsetMs } = useStore(serviceClock);
  useEffect(() => void measureServiceClock(), []);
  return offsetMs;
}

/** Forgets every reading (tests). */
export function resetServiceClock(): void {
  serviceClock.set(unmeasured);
}
