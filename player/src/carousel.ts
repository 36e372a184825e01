// A carousel or an image slider as the preview plays it: one picture (slide) shown at a time, the
// next one at every interval (last to first), another one on a press on its indicator, an arrow or
// a swipe; the indicators the program painted mark the one shown. A switch plays the commands the
// program builds for it (show and hide, push, slide or fade) through the interaction run time.
// The two differ as their preview indicators do: a carousel's takes a press on the press and marks
// the new picture at once, a slider's takes it on the release, swipes at a shorter travel, shows its
// arrows along its sides and marks the new slide once the switch ended.

import { clock } from './clock';
import { Behaviour, Command } from './model';
import { Box, CarouselRender, packagePath } from './render';
import { EntryView, PageView } from './view';

/** How far a press must travel sideways to be a swipe, in page units. */
const SWIPE_TRAVEL = 50;
const SLIDER_SWIPE_TRAVEL = 20;
/** How close to a slider's side the pointer shows that side's arrow. */
const SLIDER_ARROW_ZONE = 48;
const ANI_NONE = 0, ANI_PUSH = 1, ANI_SLIDE = 2;

export interface CarouselHost {
  /** The page shown now: a carousel of another page stops. */
  page(): PageView | null;
  /** Plays the switch's behaviour with the carousel as its source; false when the run time refuses it. */
  play(sourceId: string, b: Behaviour, done: (byTerminate: boolean) => void): boolean;
}

function has(b: Box | undefined, x: number, y: number): boolean {
  return !!b && x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h;
}

function picture(cls: string, src: string | null, box: Box): HTMLImageElement {
  const img = document.createElement('img');
  img.className = cls;
  img.alt = '';
  img.draggable = false;
  if (src) img.src = src;
  const s = img.style;
  s.left = `${box.x}px`;
  s.top = `${box.y}px`;
  s.width = `${box.w}px`;
  s.height = `${box.h}px`;
  return img;
}

export class CarouselView {
  index: number;
  private readonly items: EntryView[];
  private readonly layer: HTMLImageElement | null = null;
  private readonly back: HTMLImageElement | null = null;
  private readonly next: HTMLImageElement | null = null;
  /** False while a switch plays: the preview takes no other request meanwhile. */
  private canSkip = true;
  private stopTimer: (() => void) | null = null;
  private stopped = false;
  private press = false;
  private down = { x: 0, y: 0 };

  constructor(readonly entry: EntryView, readonly render: CarouselRender, readonly view: PageView,
              private readonly host: CarouselHost) {
    this.items = render.items.map((id) => view.entries.get(id)).filter((e): e is EntryView => e !== undefined);
    this.index = this.items.length === 0 ? -1 : Math.min(Math.max(Math.trunc(render.index) || 0, 0), this.items.length - 1);
    this.showOnly(this.index);
    const ind = render.indicator;
    if (!ind || this.items.length === 0) return;
    // Over the pictures, as the preview's layer; the pointer goes through to the carousel.
    this.layer = picture('zv-carousel-indicator', packagePath(ind.pictures[this.index]), ind.box);
    entry.el.appendChild(this.layer);
    for (const [name, a] of [['back', ind.back], ['next', ind.next]] as const) {
      if (!a) continue;
      const img = picture('zv-carousel-arrow', packagePath(a.picture), ind.box);
      img.dataset.arrow = name;
      img.hidden = true;
      entry.el.appendChild(img);
      if (name === 'back') this.back = img; else this.next = img;
    }
    if (render.kind === 'slider') this.listenAsSlider(); else this.listen();
  }

  private get slider(): boolean { return this.render.kind === 'slider'; }

  /** The page is on screen: automatic play starts. */
  start(): void { this.schedule(); }

  stop(): void {
    this.stopped = true;
    this.stopTimer?.();
    this.stopTimer = null;
  }

  private live(): boolean { return !this.stopped && this.host.page() === this.view; }

  private schedule(): void {
    this.stopTimer?.();
    this.stopTimer = null;
    if (!this.live() || !this.render.autoPlay || this.items.length < 2) return;
    const ms = Math.max(1, Math.trunc(this.render.interval));
    this.stopTimer = clock.after(ms, () => {
      this.stopTimer = null;
      if (!this.live()) return;
      // A hidden carousel does not play; it goes on once it shows again.
      if (!this.entry.shown) { this.schedule(); return; }
      this.skipTo(this.index + 1 >= this.items.length ? 0 : this.index + 1);
    });
  }

  /** A press on an indicator or arrow, or a swipe. */
  private skipByUser(k: number): void {
    if (k === this.index || !this.canSkip) return;
    this.stopTimer?.();
    this.stopTimer = null;
    this.skipTo(k);
  }

  private skipTo(k: number): void {
    if (this.items.length < 2 || k < 0 || k >= this.items.length) return;
    const from = this.index;
    this.index = k;
    this.showOnly(k);
    // The new one comes in over the one it replaces.
    const top = Math.max(...this.items.map((e) => Number(e.render.z) || 0)) + 1;
    this.items[k].el.style.zIndex = String(top);
    if (!this.slider) this.mark();
    const behaviour = this.switchBehaviour(from, k);
    this.canSkip = false;
    const done = (byTerminate: boolean): void => {
      this.canSkip = true;
      this.showOnly(this.index);
      if (this.slider) this.mark();
      if (byTerminate) this.stop(); else this.schedule();
    };
    if (!behaviour || !this.host.play(this.entry.id, behaviour, done)) done(false);
  }

  /** The shown picture alone, in its place, at its own opacity. */
  private showOnly(k: number): void {
    this.items.forEach((e, i) => {
      e.el.style.zIndex = String(Math.trunc(Number(e.render.z) || 0));
      e.shown = i === k;
      e.x = e.render.x - this.entry.render.x;
      e.y = e.render.y - this.entry.render.y;
      e.opacity = e.designOpacity;
      e.apply();
    });
  }

  private mark(): void {
    const src = this.layer ? packagePath(this.render.indicator?.pictures[this.index]) : null;
    if (this.layer && src) this.layer.src = src;
  }

  /** The commands the program builds for a switch from picture `from` to `to`. */
  private switchBehaviour(from: number, to: number): Behaviour | null {
    const incoming = this.items[to], outgoing = from >= 0 && from !== to ? this.items[from] : undefined;
    if (!incoming) return null;
    const type = Math.trunc(this.render.aniType);
    const width = this.render.indicator?.box.w ?? this.entry.w;
    let serial = 0;
    const command = (name: string, params: Record<string, string | number | boolean>): Command => ({
      name, checked: true, key: `${this.entry.id}/carousel/${serial++}`, recovery: new Map(), usedDelay: 0,
      params: new Map(Object.entries({ ...params, AniDuration: this.render.aniDuration }).map(([k, v]) => [k, String(v)])),
    });
    const target = (e: EntryView, c: Command) => ({
      targetId: e.id, checked: true, autoRecovery: false, sequence: true, shouldRecovery: false, commands: [c],
    });
    const targets = [];
    if (type === ANI_PUSH || type === ANI_SLIDE) {
      // Both show while the new picture moves in from the right.
      incoming.shown = true;
      incoming.x += width;
      incoming.apply();
      if (outgoing) { outgoing.shown = true; outgoing.apply(); }
      const y = incoming.y;
      targets.push(target(incoming, command('Move', { MoveMode: 1, ValueFromCurrent: false, FromX: incoming.x, FromY: y,
        ToX: incoming.x - width, ToY: y, AniInterpolation: 1 })));
      if (type === ANI_PUSH && outgoing) {
        targets.push(target(outgoing, command('Move', { MoveMode: 1, ValueFromCurrent: false, FromX: outgoing.x, FromY: outgoing.y,
          ToX: outgoing.x - outgoing.w, ToY: outgoing.y, AniInterpolation: 1, AniAutoReverse: false })));
      }
    } else if (type === ANI_NONE) {
      targets.push(target(incoming, command('Change Visibility', { Value: 0, AniInterpolation: 0 })));
      if (outgoing) targets.push(target(outgoing, command('Change Visibility', { Value: 1, AniInterpolation: 0 })));
    } else {
      targets.push(target(incoming, command('Change Visibility', { ForceFromInitValue: true, Value: 0, AniInterpolation: 1 })));
      if (outgoing) targets.push(target(outgoing, command('Change Visibility', { ForceFromInitValue: true, Value: 1, AniInterpolation: 1 })));
    }
    return { checked: true, sequence: false, targets };
  }

  /** The carousel's own coordinates of a pointer event. */
  private local(ev: MouseEvent): { x: number; y: number } {
    const r = this.entry.el.getBoundingClientRect();
    const box = this.render.indicator!.box;
    return {
      x: (ev.clientX - r.left) * (this.entry.w / (r.width || 1)) - box.x,
      y: (ev.clientY - r.top) * (this.entry.h / (r.height || 1)) - box.y,
    };
  }

  /** As the preview's layer takes the carousel's mouse: a press on an indicator or an arrow is its
   *  own; a release far enough sideways is a swipe; any other press and release reach the shown
   *  picture (its link and interactions). */
  private listen(): void {
    const ind = this.render.indicator!;
    const el = this.entry.el;
    const take = (ev: Event): void => { ev.stopPropagation(); };
    el.addEventListener('mousedown', (ev) => {
      if (ev.button !== 0 || !this.live()) return;
      const p = this.local(ev);
      this.down = p;
      this.press = false;
      const dot = ind.dots.findIndex((d) => has(d, p.x, p.y));
      if (dot >= 0) { take(ev); this.skipByUser(dot); return; }
      if (has(ind.back, p.x, p.y)) { take(ev); if (this.index - 1 >= 0) this.skipByUser(this.index - 1); return; }
      if (has(ind.next, p.x, p.y)) { take(ev); if (this.index + 1 < this.items.length) this.skipByUser(this.index + 1); return; }
      this.press = this.canSkip;
    }, true);
    el.addEventListener('mouseup', (ev) => {
      if (ev.button !== 0) return;
      if (!this.press) { take(ev); return; }
      this.press = false;
      const p = this.local(ev);
      let to = -1;
      if (p.x < this.down.x - SWIPE_TRAVEL) to = this.index + 1;
      else if (p.x > this.down.x + SWIPE_TRAVEL) to = this.index - 1;
      if (this.items.length >= 2 && to >= 0 && to < this.items.length) {
        take(ev);
        if (this.canSkip) this.skipByUser(to);
      }
    }, true);
    el.addEventListener('mousemove', (ev) => {
      if (this.press || (ev.buttons & 1) !== 0) return;
      const p = this.local(ev);
      if (this.back) this.back.hidden = !has(ind.back, p.x, p.y);
      if (this.next) this.next.hidden = !has(ind.next, p.x, p.y);
    });
    el.addEventListener('mouseleave', () => {
      if (this.back) this.back.hidden = true;
      if (this.next) this.next.hidden = true;
      this.press = false;
    });
  }

  /** As the preview's slider indicator takes the slider's mouse: a press on a dot or an arrow is its
   *  own and chooses on the release; a release far enough sideways from a press elsewhere is a swipe
   *  (never round the ends); any other press and release reach the slide shown. */
  private listenAsSlider(): void {
    const ind = this.render.indicator!;
    const el = this.entry.el;
    const last = this.items.length - 1;
    let gesture = false;
    el.addEventListener('mousedown', (ev) => {
      if (ev.button !== 0 || !this.live()) return;
      const p = this.local(ev);
      this.down = p;
      gesture = !(has(ind.back, p.x, p.y) || has(ind.next, p.x, p.y) || ind.dots.some((d) => has(d, p.x, p.y)));
      if (!gesture) ev.stopPropagation();
    }, true);
    el.addEventListener('mouseup', (ev) => {
      if (ev.button !== 0) return;
      const p = this.local(ev);
      let chosen = -1;
      if (gesture) {
        const travel = p.x - this.down.x;
        if (travel > SLIDER_SWIPE_TRAVEL) chosen = Math.max(0, this.index - 1);
        else if (travel < -SLIDER_SWIPE_TRAVEL) chosen = Math.min(last, this.index + 1);
      } else if (has(ind.back, p.x, p.y)) {
        chosen = Math.max(0, this.index - 1);
      } else if (has(ind.next, p.x, p.y)) {
        chosen = Math.min(last, this.index + 1);
      } else {
        ind.dots.forEach((d, i) => { if (has(d, p.x, p.y)) chosen = i; });
      }
      const passed = gesture;
      gesture = false;
      if (chosen < 0 && passed) return;
      ev.stopPropagation();
      if (chosen >= 0) this.skipByUser(chosen);
    }, true);
    el.addEventListener('mousemove', (ev) => {
      if ((ev.buttons & 1) !== 0) return;
      const p = this.local(ev);
      const left = p.x < SLIDER_ARROW_ZONE;
      if (this.back) this.back.hidden = !left;
      if (this.next) this.next.hidden = left || !(p.x > ind.box.w - SLIDER_ARROW_ZONE);
    });
    el.addEventListener('mouseleave', () => {
      if (this.back) this.back.hidden = true;
      if (this.next) this.next.hidden = true;
      gesture = false;
    });
  }
}
