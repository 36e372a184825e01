// One clock for command delays, animations and page transitions. It follows
// the browser's time; tests can take it over and step it by hand, so a timed
// move is checked at an exact moment.

interface Timer { due: number; seq: number; fn: () => void }

export class Clock {
  private manual = false;
  private manualNow = 0;
  private timers: Timer[] = [];
  /** Timers waiting on the browser's time, with their handles. */
  private real = new Map<Timer, number>();
  private seq = 0;
  private frames = new Set<(now: number) => void>();
  private frameRequested = false;

  now(): number { return this.manual ? this.manualNow : performance.now(); }

  /** Calls fn after ms; the returned function cancels it. */
  after(ms: number, fn: () => void): () => void {
    if (!this.manual) {
      // Kept, so a clock taken over later fires it on its own time (an automatic play armed at the start).
      const t: Timer = { due: performance.now() + Math.max(0, ms), seq: this.seq++, fn };
      const h = window.setTimeout(() => { this.real.delete(t); fn(); }, Math.max(0, ms));
      this.real.set(t, h);
      return () => {
        if (this.real.has(t)) { window.clearTimeout(h); this.real.delete(t); }
        this.timers = this.timers.filter((x) => x !== t);
      };
    }
    const t: Timer = { due: this.manualNow + Math.max(0, ms), seq: this.seq++, fn };
    this.timers.push(t);
    return () => { this.timers = this.timers.filter((x) => x !== t); };
  }

  /** Calls fn on every frame until the returned function is called. */
  everyFrame(fn: (now: number) => void): () => void {
    this.frames.add(fn);
    this.requestFrame();
    return () => { this.frames.delete(fn); };
  }

  private requestFrame(): void {
    if (this.manual || this.frameRequested || this.frames.size === 0) return;
    this.frameRequested = true;
    window.requestAnimationFrame(() => {
      this.frameRequested = false;
      if (this.manual) return;
      this.runFrames(performance.now());
      this.requestFrame();
    });
  }

  private runFrames(now: number): void {
    for (const f of Array.from(this.frames)) {
      if (this.frames.has(f)) f(now);
    }
  }

  /** Stops following the browser's time: from now on only advance() moves it. */
  takeOver(): void {
    const now = performance.now();
    this.manual = true;
    this.manualNow = 0;
    // What was waiting on the browser's time waits as long on this clock.
    for (const [t, h] of this.real) {
      window.clearTimeout(h);
      t.due = Math.max(0, t.due - now);
      this.timers.push(t);
    }
    this.real.clear();
  }

  /** Moves a taken-over clock on by ms, firing due timers in order and a frame at each step. */
  advance(ms: number): void {
    const end = this.manualNow + ms;
    for (;;) {
      const due = this.timers.filter((t) => t.due <= end).sort((a, b) => a.due - b.due || a.seq - b.seq)[0];
      if (!due) break;
      this.manualNow = Math.max(this.manualNow, due.due);
      this.timers = this.timers.filter((t) => t !== due);
      this.runFrames(this.manualNow);
      due.fn();
    }
    this.manualNow = end;
    this.runFrames(end);
  }
}

export const clock = new Clock();
