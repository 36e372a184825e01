// The interaction run time: a behaviour starts 10 ms after its trigger unless
// its source or one of its targets is still being driven; targets and commands
// run one after another or all at once; commands wait their delays, animate
// with the run time's easing or change at once, and auto-recovering targets
// play every second run backwards.

import { clock } from './clock';
import { curveOf, valueAt } from './easing';
import { Behaviour, Command, Target, paramBool, paramNum } from './model';
import { EntryView, PageView } from './view';

const FIRE_COMMANDS = new Set(['Popup State Change', 'Switch Stack Panel']);
const DIRECT_ONLY = new Set(['Set Color', 'Set Text Color', 'Set Text', 'Terminate', 'Popup State Change', 'Hover',
  'Switch Stack Panel', 'Scroll Position']);
export const TARGET_LAYER_MISSING = 'The target layer does not exist.';

type Finish = (byTerminate: boolean) => void;

/** The point of a component that stays put, as fractions of its size, by direction ordinal. */
const RESIZE_ANCHORS: Array<[number, number]> = [[0, 0], [1, 0], [0, 1], [1, 1], [0.5, 0.5], [0, 0.5], [1, 0.5], [0.5, 0], [0.5, 1]];
const SCALE_ANCHORS: Array<[number, number]> = [[0.5, 0.5], [0, 0], [1, 0], [0, 1], [1, 1], [0, 0.5], [1, 0.5], [0.5, 0], [0.5, 1]];

function anchorOf(table: Array<[number, number]>, index: number): [number, number] {
  return table[index] ?? [0.5, 0.5];
}

/** An angle brought into 0..360 as the run time does: whole degrees modulo 360, the fraction kept. */
export function normalAngle(a: number): number {
  const whole = Math.trunc(a);
  let r = (whole % 360) + (a - whole);
  if (r < 0) r += 360;
  return r;
}

interface Host {
  page(): PageView | null;
  toast(text: string): void;
  log(text: string): void;
}

/** One property animation on the clock: value from a start to a stop over a duration. */
class Animation {
  private stopFrame: (() => void) | null = null;
  private started = 0;
  done = false;

  constructor(private readonly durationMs: number, private readonly loop: boolean, private readonly autoReverse: boolean,
              private readonly kind: number, private readonly out: boolean,
              private readonly from: () => number, private readonly to: number,
              private readonly set: (v: number) => void, private readonly onEnd: (byTerminate: boolean) => void) {}

  start(): void {
    const curve = curveOf(this.kind, this.out);
    const from = this.from();
    const loopMs = Math.max(1, this.durationMs) * (this.autoReverse ? 2 : 1);
    this.started = clock.now();
    const step = (now: number): void => {
      if (this.done) return;
      const elapsed = now - this.started;
      if (!this.loop && elapsed >= loopMs) {
        this.set(valueAt(1, curve, from, this.to, this.autoReverse));
        this.finish(false);
        return;
      }
      this.set(valueAt((elapsed % loopMs) / loopMs, curve, from, this.to, this.autoReverse));
    };
    this.stopFrame = clock.everyFrame(step);
    step(this.started);
  }

  terminate(): void {
    if (!this.done) this.finish(true);
  }

  private finish(byTerminate: boolean): void {
    this.done = true;
    this.stopFrame?.();
    this.onEnd(byTerminate);
  }
}

interface Parsed {
  animations: Animation[];
  begin?: () => void;
  end?: () => void;
  direct?: () => void;
}

class CommandWorker {
  running = false;
  private animations: Animation[] = [];
  private cancelDelay: (() => void) | null = null;
  private finished = 0;

  constructor(private readonly rt: Runtime, readonly command: Command, private readonly recovering: boolean,
              private readonly target: EntryView | null, private readonly source: string, private readonly onFinish: Finish) {}

  start(): void {
    this.finished = 0;
    this.running = true;
    // A command without the parameter has nothing to animate with.
    const animated = paramNum(this.command, 'AniInterpolation', 0) !== 0;
    const parsed = this.parse(animated);
    if (animated && parsed.animations.length === 0) {
      this.onFinish(false);
      return;
    }
    const run = (): void => {
      this.cancelDelay = null;
      if (!animated) {
        if (FIRE_COMMANDS.has(this.command.name)) {
          this.onFinish(false);
          parsed.direct?.();
        } else {
          parsed.direct?.();
          this.onFinish(false);
        }
        return;
      }
      parsed.begin?.();
      // Nothing animates a hidden component: the command ends without its change.
      if (this.target && !this.target.shown) {
        this.running = false;
        this.onFinish(false);
        return;
      }
      this.animations = parsed.animations;
      for (const a of this.animations) a.start();
    };
    const delay = this.command.usedDelay;
    if (delay < 1) run();
    else this.cancelDelay = clock.after(delay, run);
    void parsed.end;
  }

  terminate(): void {
    if (!this.running) { this.onFinish(true); return; }
    if (this.cancelDelay) {
      this.cancelDelay();
      this.cancelDelay = null;
      this.onFinish(true);
      return;
    }
    for (const a of [...this.animations]) a.terminate();
  }

  private animation(ms: number, from: () => number, to: number, set: (v: number) => void, end: () => void): Animation {
    const c = this.command;
    return new Animation(ms, paramBool(c, 'AniLoop', false), paramBool(c, 'AniAutoReverse', false),
      paramNum(c, 'AniInterpolation', 1), paramBool(c, 'AniInterpolationTypeOut', false), from, to, set,
      (byTerminate) => {
        this.finished++;
        if (this.finished === this.animations.length) {
          this.animations = [];
          this.running = false;
          this.finished = 0;
          if (!byTerminate) end();
          this.onFinish(byTerminate);
        }
      });
  }

  private parse(animated: boolean): Parsed {
    const c = this.command, t = this.target;
    const ms = Math.max(paramNum(c, 'AniDuration', 200), 1);
    const rec = c.recovery;
    const none: Parsed = { animations: [] };
    if (!animated && !DIRECT_ONLY.has(c.name) && !t) return none;
    const redraw = (): void => t?.apply();
    switch (c.name) {
      case 'Change Visibility': {
        if (!t) return none;
        const forceFromInit = paramBool(c, 'ForceFromInitValue', false);
        let mode = this.recovering ? Number(rec.get('ToValue') ?? 2) : paramNum(c, 'Value', 2);
        if (!this.recovering) rec.set('ToValue', mode === 0 ? 1 : mode === 1 ? 0 : 2);
        const applyStep = (afterAnimation: boolean): void => {
          if (mode === 2) t.shown = afterAnimation ? t.opacity !== 0 : !t.shown;
          else if (mode === 0) { t.shown = true; t.opacity = t.designOpacity; }
          else t.shown = false;
          redraw();
        };
        if (!animated) return { animations: [], direct: () => applyStep(false) };
        let stop: number;
        if (mode === 2) {
          if (t.shown) stop = 0; else { t.opacity = 0; stop = t.designOpacity; }
        } else if (mode === 0) {
          if (forceFromInit) t.shown = false;
          if (!t.shown) t.opacity = 0;
          stop = t.designOpacity;
        } else {
          mode = 1;
          if (forceFromInit) t.shown = true;
          stop = 0;
        }
        redraw();
        const end = (): void => applyStep(true);
        return {
          animations: [this.animation(ms, () => t.opacity, stop, (v) => { t.opacity = v; redraw(); }, end)],
          begin: () => { if ((mode === 0 || mode === 2) && !t.shown) { t.shown = true; redraw(); } },
        };
      }
      case 'Move': {
        if (!t) return none;
        let fx: number, fy: number, tx: number, ty: number;
        const fromCurrent = paramBool(c, 'ValueFromCurrent', true);
        if (this.recovering) {
          fx = Number(rec.get('FromX')); fy = Number(rec.get('FromY')); tx = Number(rec.get('ToX')); ty = Number(rec.get('ToY'));
        } else {
          fx = fromCurrent ? t.x : paramNum(c, 'FromX', 0);
          fy = fromCurrent ? t.y : paramNum(c, 'FromY', 0);
          switch (paramNum(c, 'MoveMode', 0)) {
            case 0: tx = fx + paramNum(c, 'ByX', 200); ty = fy + paramNum(c, 'ByY', 0); break;
            case 1: tx = paramNum(c, 'ToX', 0); ty = paramNum(c, 'ToY', 0); break;
            case 2: ty = t.y; tx = paramNum(c, 'MovePlaceHori', 1) === 0 ? t.x - t.w : t.x + t.w; break;
            default: tx = t.x; ty = paramNum(c, 'MovePlaceVert', 3) === 2 ? t.y - t.h : t.y + t.h; break;
          }
          rec.set('FromX', tx); rec.set('FromY', ty); rec.set('ToX', fx); rec.set('ToY', fy);
        }
        const startX = this.recovering || !fromCurrent ? (): number => fx : (): number => t.x;
        const startY = this.recovering || !fromCurrent ? (): number => fy : (): number => t.y;
        const set = (): void => { t.x = tx; t.y = ty; redraw(); };
        if (!animated) return { animations: [], direct: set };
        return {
          animations: [
            this.animation(ms, startX, tx, (v) => { t.x = v; redraw(); }, () => {}),
            this.animation(ms, startY, ty, (v) => { t.y = v; redraw(); }, () => {}),
          ],
        };
      }
      case 'Resize': {
        if (!t) return none;
        const dir = paramNum(c, 'ResizeDirection', 0);
        let sx: number, sy: number, ex: number, ey: number, sw: number, sh: number, ew: number, eh: number;
        if (this.recovering) {
          [sx, sy, ex, ey, sw, sh, ew, eh] = ['FromX', 'FromY', 'ToX', 'ToY', 'FromWidth', 'FromHeight', 'ToWidth', 'ToHeight']
            .map((k) => Number(rec.get(k)));
        } else {
          const fromCurrent = paramBool(c, 'ValueFromCurrent', true);
          sw = fromCurrent ? t.w : paramNum(c, 'FromWidth', 0);
          sh = fromCurrent ? t.h : paramNum(c, 'FromHeight', 0);
          const absolute = paramNum(c, 'ValueMode', 0) === 1;
          ew = Math.max(0, absolute ? paramNum(c, 'ToWidth', 0) : sw + paramNum(c, 'ToWidth', 0));
          eh = Math.max(0, absolute ? paramNum(c, 'ToHeight', 0) : sh + paramNum(c, 'ToHeight', 0));
          const [ax, ay] = anchorOf(RESIZE_ANCHORS, dir);
          sx = t.x + ax * (t.w - sw); sy = t.y + ay * (t.h - sh);
          ex = t.x + ax * (t.w - ew); ey = t.y + ay * (t.h - eh);
          rec.clear();
          [['FromX', ex], ['FromY', ey], ['ToX', sx], ['ToY', sy], ['FromWidth', ew], ['FromHeight', eh], ['ToWidth', sw],
            ['ToHeight', sh]].forEach(([k, v]) => rec.set(k as string, v as number));
        }
        const moves = dir !== 0;
        if (!animated) {
          return { animations: [], direct: () => { if (moves) { t.x = ex; t.y = ey; } t.w = ew; t.h = eh; redraw(); } };
        }
        const list: Animation[] = [];
        const prop = (from: number, to: number, set: (v: number) => void): void => {
          if (from !== to) list.push(this.animation(ms, () => from, to, (v) => { set(v); redraw(); }, () => {}));
        };
        if (moves) { prop(sx, ex, (v) => { t.x = v; }); prop(sy, ey, (v) => { t.y = v; }); }
        prop(sw, ew, (v) => { t.w = v; });
        prop(sh, eh, (v) => { t.h = v; });
        return { animations: list };
      }
      case 'Scale': {
        if (!t) return none;
        const dir = paramNum(c, 'ScaleDirection', 0);
        let sx: number, sy: number, ex: number, ey: number, ssx: number, ssy: number, esx: number, esy: number;
        if (this.recovering) {
          [sx, sy, ex, ey, ssx, ssy, esx, esy] = ['FromX', 'FromY', 'ToX', 'ToY', 'FromScaleX', 'FromScaleY', 'ToScaleX', 'ToScaleY']
            .map((k) => Number(rec.get(k)));
        } else {
          const fromCurrent = paramBool(c, 'ValueFromCurrent', true);
          ssx = fromCurrent ? t.scaleX : paramNum(c, 'FromScaleX', 1);
          ssy = fromCurrent ? t.scaleY : paramNum(c, 'FromScaleY', 1);
          const absolute = paramNum(c, 'ValueMode', 0) === 1;
          esx = absolute ? paramNum(c, 'ToScaleX', 1) : ssx * paramNum(c, 'ToScaleX', 1);
          esy = absolute ? paramNum(c, 'ToScaleY', 1) : ssy * paramNum(c, 'ToScaleY', 1);
          const [ax, ay] = anchorOf(SCALE_ANCHORS, dir);
          if (fromCurrent) {
            sx = t.x; sy = t.y;
            [ex, ey] = dir === 9 ? [paramNum(c, 'ToX', 0), paramNum(c, 'ToY', 0)]
              : [t.x + ax * t.w * (t.scaleX - esx), t.y + ay * t.h * (t.scaleY - esy)];
          } else {
            ex = t.x; ey = t.y;
            [sx, sy] = dir === 9 ? [paramNum(c, 'FromX', 0), paramNum(c, 'FromY', 0)]
              : [t.x + ax * t.w * (t.scaleX - ssx), t.y + ay * t.h * (t.scaleY - ssy)];
          }
          rec.clear();
          [['FromX', ex], ['FromY', ey], ['ToX', sx], ['ToY', sy], ['FromScaleX', esx], ['FromScaleY', esy], ['ToScaleX', ssx],
            ['ToScaleY', ssy]].forEach(([k, v]) => rec.set(k as string, v as number));
        }
        const moves = dir !== 1;
        if (!animated) {
          return { animations: [], direct: () => { if (moves) { t.x = ex; t.y = ey; } t.scaleX = esx; t.scaleY = esy; redraw(); } };
        }
        const list: Animation[] = [];
        const prop = (from: number, to: number, set: (v: number) => void): void => {
          if (from !== to) list.push(this.animation(ms, () => from, to, (v) => { set(v); redraw(); }, () => {}));
        };
        if (moves) { prop(sx, ex, (v) => { t.x = v; }); prop(sy, ey, (v) => { t.y = v; }); }
        prop(ssx, esx, (v) => { t.scaleX = v; });
        prop(ssy, esy, (v) => { t.scaleY = v; });
        return { animations: list };
      }
      case 'Rotate': {
        if (!t) return none;
        let from: number, to: number;
        if (this.recovering) {
          from = Number(rec.get('FromAngle')); to = Number(rec.get('ToAngle'));
        } else {
          from = paramBool(c, 'ValueFromCurrent', true) ? normalAngle(t.rotation) : paramNum(c, 'FromAngle', 0);
          t.rotation = from;
          const T = paramNum(c, 'ToAngle', 90);
          const relative = paramNum(c, 'ValueMode', 0) === 0;
          switch (paramNum(c, 'RotateDirection', 0)) {
            case 0: to = relative ? from + T : (T >= from ? T : T + 360); break;
            case 1: to = relative ? from - T : (T > from ? T - 360 : T); break;
            default: to = 0;
          }
          const mode = paramNum(c, 'CenterMode', 4);
          [t.centerX, t.centerY] = mode === 9 ? [paramNum(c, 'RotateCenterX', 0) / (t.w || 1), paramNum(c, 'RotateCenterY', 0) / (t.h || 1)]
            : anchorOf(RESIZE_ANCHORS, mode);
          rec.clear();
          rec.set('FromAngle', to); rec.set('ToAngle', from);
          redraw();
        }
        if (!animated) return { animations: [], direct: () => { t.rotation = to; redraw(); } };
        return { animations: [this.animation(ms, () => from, to, (v) => { t.rotation = v; redraw(); }, () => {})] };
      }
      case 'Terminate':
        return { animations: [], direct: () => { if (t) this.rt.terminateTarget(this.source, t.id); } };
      case 'Switch Stack Panel':
        return { animations: [], direct: () => { if (t) this.rt.switchPanel(t, c, this.recovering); } };
      case 'Set Color': case 'Set Text Color': case 'Set Text':
        return { animations: [], direct: () => { if (t) this.rt.setLook(t, c, this.recovering); } };
      default:
        return { animations: [], direct: () => this.rt.skipped(c) };
    }
  }
}

class TargetWorker {
  running = false;
  private items: CommandWorker[] = [];
  private count = 0;
  private terminating = false;
  private recovering = false;

  constructor(private readonly rt: Runtime, readonly target: Target, readonly entry: EntryView | null,
              readonly source: string, private readonly onFinish: Finish) {}

  start(): void {
    const t = this.target;
    this.count = 0;
    this.terminating = false;
    this.recovering = t.autoRecovery && t.shouldRecovery;
    if (this.recovering && t.sequence) rotateForward(t.commands);
    this.items = t.commands.filter((c) => c.checked).map((c) =>
      new CommandWorker(this.rt, c, this.recovering, this.entry, this.source, (b) => this.commandFinished(b)));
    if (this.items.length === 0) { this.onFinish(false); return; }
    this.running = true;
    if (!t.sequence) for (const w of this.items) w.start();
    else this.items[this.recovering ? this.items.length - 1 : 0].start();
  }

  terminate(): void {
    if (!this.running) { this.onFinish(true); return; }
    this.terminating = true;
    for (const w of [...this.items]) w.terminate();
  }

  private commandFinished(byTerminate: boolean): void {
    this.count++;
    const n = this.items.length;
    if (this.count >= n) {
      if (this.target.autoRecovery) {
        if (this.recovering && this.target.sequence) rotateBack(this.target.commands);
        this.target.shouldRecovery = !this.target.shouldRecovery;
      }
      this.running = false;
      this.terminating = false;
      this.count = 0;
      this.onFinish(byTerminate);
    } else if (this.target.sequence && !byTerminate && this.running && !this.terminating) {
      this.items[this.recovering ? n - this.count - 1 : this.count].start();
    }
  }
}

function rotateForward(cs: Command[]): void {
  if (cs.length === 0) return;
  const first = cs[0].usedDelay;
  for (let i = 0; i < cs.length - 1; i++) cs[i].usedDelay = cs[i + 1].usedDelay;
  cs[cs.length - 1].usedDelay = first;
}

function rotateBack(cs: Command[]): void {
  if (cs.length === 0) return;
  const last = cs[cs.length - 1].usedDelay;
  for (let i = cs.length - 1; i > 0; i--) cs[i].usedDelay = cs[i - 1].usedDelay;
  cs[0].usedDelay = last;
}

class BehaviourWorker {
  running = false;
  readonly items: TargetWorker[] = [];
  private count = 0;

  constructor(readonly source: string, private readonly behaviour: Behaviour, rt: Runtime, page: PageView,
              private readonly onFinish: Finish) {
    for (const t of behaviour.targets) {
      if (!t.checked) continue;
      this.items.push(new TargetWorker(rt, t, page.entries.get(t.targetId) ?? null, source, (b) => this.targetFinished(b)));
    }
  }

  start(): void {
    if (this.items.length === 0) { this.onFinish(false); return; }
    this.running = true;
    if (!this.behaviour.sequence) for (const w of this.items) w.start();
    else this.items[0].start();
  }

  terminate(): void {
    if (!this.running) { this.onFinish(true); return; }
    for (const w of [...this.items]) w.terminate();
  }

  private targetFinished(byTerminate: boolean): void {
    this.count++;
    if (this.count >= this.items.length) {
      this.running = false;
      this.count = 0;
      this.onFinish(byTerminate);
    } else if (this.behaviour.sequence && !byTerminate && this.running) {
      this.items[this.count].start();
    }
  }
}

export class Runtime {
  private live: BehaviourWorker[] = [];
  private pendingStarts: Array<() => void> = [];

  constructor(private readonly host: Host) {}

  /** A component or a target driven by a running behaviour refuses a new start. */
  isBusy(comId: string): boolean {
    return this.live.some((w) => w.running && (w.source === comId || w.items.some((t) => t.running && t.target.targetId === comId)));
  }

  get running(): boolean { return this.live.some((w) => w.running) || this.pendingStarts.length > 0; }

  /** Starts the behaviour 10 ms later; onDone hears when it ended (true: terminated). */
  start(sourceId: string, behaviour: Behaviour, hasTerminateFor: (targetId: string) => boolean,
        onDone: Finish = () => {}): boolean {
    if (this.isBusy(sourceId)) return false;
    for (let i = behaviour.targets.length - 1; i >= 0; i--) {
      const id = behaviour.targets[i].targetId;
      if (this.isBusy(id) && !hasTerminateFor(id)) return false;
    }
    const page = this.host.page();
    const run = (): void => {
      this.pendingStarts = this.pendingStarts.filter((p) => p !== run);
      const now = this.host.page();
      if (!now || now !== page) { onDone(true); return; }
      this.live = this.live.filter((w) => w.running);
      for (const t of behaviour.targets) for (const c of t.commands) c.usedDelay = Math.trunc(paramNum(c, 'Delay', 0));
      // Finished, a worker stays until the next start.
      const w = new BehaviourWorker(sourceId, behaviour, this, now, onDone);
      this.live.push(w);
      w.start();
    };
    this.pendingStarts.push(run);
    clock.after(10, run);
    return true;
  }

  terminateAll(): void {
    this.pendingStarts = [];
    for (const w of [...this.live]) if (w.running) w.terminate();
    this.live = [];
  }

  terminateTarget(exceptSource: string, targetId: string): void {
    const victims = new Set<TargetWorker>();
    for (const w of this.live) for (const t of w.items) {
      if (t.target.targetId === targetId && t.source !== exceptSource) victims.add(t);
    }
    for (const t of victims) t.terminate();
  }

  switchPanel(panel: EntryView, c: Command, recovering: boolean): void {
    const page = this.host.page();
    if (!page) return;
    const items = page.panelItems(panel);
    const current = items.findIndex((i) => i.shown);
    let index: number;
    if (recovering) index = Number(c.recovery.get('ToValue') ?? current);
    else { c.recovery.set('ToValue', current); index = Math.trunc(paramNum(c, 'SelecedIndex', 0)); }
    if (index < 0 || index >= items.length) { this.host.toast(TARGET_LAYER_MISSING); return; }
    if (index === current) return;
    items.forEach((item, i) => { item.shown = i === index; item.opacity = item.designOpacity; item.apply(); });
  }

  setLook(t: EntryView, c: Command, recovering: boolean): void {
    const r = t.render;
    if (recovering) {
      const back = c.recovery.get('Picture');
      if (typeof back !== 'string') return;
      const state = c.recovery.get('State');
      if (typeof state === 'string') t.lookState = JSON.parse(state) as Record<string, string>;
      t.setPicture(back, r.looks.find((l) => l.picture === back) ?? { command: '', picture: back, x: r.x, y: r.y, w: r.w, h: r.h });
      return;
    }
    // The look that shows this command's end together with what other commands set before it
    // (a text and its colour); else the command's own.
    const wanted: Record<string, string> = { ...t.lookState, [c.name]: c.key };
    const same = (state: Record<string, string>): boolean =>
      [...new Set([...Object.keys(state), ...Object.keys(wanted)])].every((k) => (state[k] ?? '') === (wanted[k] ?? ''));
    const look = r.looks.find((l) => l.state && same(l.state)) ?? r.looks.find((l) => l.command === c.key);
    if (!look) { this.skipped(c); return; }
    c.recovery.set('Picture', t.picture);
    c.recovery.set('State', JSON.stringify(t.lookState));
    t.lookState = look.state ? { ...look.state } : wanted;
    t.setPicture(look.picture, look);
  }

  skipped(c: Command): void {
    this.host.log(`Zorvane player: the command "${c.name}" (${c.key}) cannot be played here and was skipped.`);
  }
}
