// The player of an exported package: reads the settings (window.config) and
// the page documents the package embeds, and plays the pages as the program's
// preview does, with the pictures the program painted.

import { clock } from './clock';
import { curveOf, valueAt } from './easing';
import { Control, Page, PageNode, Project, isValidEntry, isValidLink, parseXml, readPage, readProject, rectHas } from './model';
import { loadRender, loadShell } from './render';
import { Runtime } from './runtime';
import { EntryView, PageView } from './view';

interface Config {
  showControlPanel: boolean; iOSGuide: boolean; showQRCode: boolean; shell: string; background: string;
  alwaysShowLinks: boolean; hoverShowLinks: boolean; hoverShowRemarks: boolean; showComments: boolean;
  hintLinks: boolean; scrollRemarks: boolean;
}

declare global {
  interface Window { config?: Partial<Config>; zvPlayer?: unknown }
}

const PAGE_MISSING = "Target page doesn't exist. Please check if it has been deleted.";
const IOS_GUIDE = 'Tap Share, then "Add to Home Screen" to open this prototype full screen.';
const BACK = 'command:back';
const NO_PREVIOUS = 'No previous step';
const TRANSITION_TYPES = ['AmNone', 'AmPushLeft', 'AmPushRight', 'AmPushUp', 'AmPushDown', 'AmSlideLeft', 'AmSlideRight',
  'AmSlideUp', 'AmSlideDown', 'AmFade', 'AmIris'];

function readConfig(): Config {
  const c = (typeof window.config === 'object' && window.config) ? window.config : {};
  const flag = (v: unknown): boolean => v === true;
  const bg = typeof c.background === 'string' && /^#[0-9a-fA-F]{6}$/.test(c.background) ? c.background : '#FFFFFF';
  return {
    showControlPanel: flag(c.showControlPanel), iOSGuide: flag(c.iOSGuide), showQRCode: flag(c.showQRCode),
    shell: typeof c.shell === 'string' ? c.shell : '', background: bg,
    alwaysShowLinks: flag(c.alwaysShowLinks), hoverShowLinks: flag(c.hoverShowLinks),
    hoverShowRemarks: flag(c.hoverShowRemarks), showComments: flag(c.showComments),
    hintLinks: flag(c.hintLinks), scrollRemarks: flag(c.scrollRemarks),
  };
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, cls: string, text?: string): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

/** Addresses a component names open only when they are web addresses. */
export function openableAddress(url: string): string | null {
  try {
    const u = new URL(url.trim());
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
  } catch {
    return null;
  }
}

class Player {
  readonly config = readConfig();
  project: Project = { name: '', platform: '', orientation: '', tree: [], pageIds: new Set() };
  readonly docs = new Map<string, string>();
  readonly pages = new Map<string, Page>();
  current: PageView | null = null;
  readonly history: string[] = [];
  readonly runtime = new Runtime({
    page: () => this.current,
    toast: (t) => this.toast(t),
    log: (t) => console.warn(t),
  });
  readonly emptied = new Set<string>();
  readonly stage = el('div', 'zv-stage');
  readonly screen = el('div', 'zv-screen');
  readonly panel = el('nav', 'zv-panel');
  readonly bubble = el('div', 'zv-remark-bubble');
  transitioning = false;
  private flashing = false;
  firstShown: Promise<void>;
  /** When the first page showed, in the page's own time (ms since navigation began). */
  firstShownAt = 0;
  private resolveFirst: () => void = () => {};

  constructor() {
    this.firstShown = new Promise((r) => { this.resolveFirst = r; });
  }

  async boot(): Promise<void> {
    document.body.style.backgroundColor = this.config.background;
    document.body.classList.toggle('zv-always-links', this.config.alwaysShowLinks);
    document.body.classList.toggle('zv-hover-links', this.config.hoverShowLinks);
    for (const s of Array.from(document.querySelectorAll('script[type="application/xml"]'))) {
      if (s.id) this.docs.set(s.id, s.textContent ?? '');
    }
    const main = parseXml(this.docs.get('main') ?? '');
    if (main) this.project = readProject(main);
    document.title = this.project.name;
    const app = el('div', 'zv-app');
    if (this.config.showControlPanel) app.appendChild(this.buildPanel());
    app.appendChild(this.stage);
    document.body.appendChild(app);
    this.bubble.hidden = true;
    document.body.appendChild(this.bubble);
    if (this.config.iOSGuide && /iPhone|iPad|iPod/.test(navigator.userAgent)) {
      document.body.appendChild(el('div', 'zv-ios-guide', IOS_GUIDE));
    }
    const shell = this.config.shell !== '' ? await loadShell() : null;
    if (shell) {
      const frame = el('div', 'zv-shell');
      const pic = el('img', 'zv-shell-picture');
      pic.alt = '';
      pic.src = shell.picture;
      frame.appendChild(pic);
      this.screen.style.left = `${shell.screen.x}px`;
      this.screen.style.top = `${shell.screen.y}px`;
      this.screen.style.width = `${shell.screen.w}px`;
      this.screen.style.height = `${shell.screen.h}px`;
      this.screen.classList.add('zv-in-shell');
      frame.appendChild(this.screen);
      this.stage.appendChild(frame);
    } else {
      this.stage.appendChild(this.screen);
    }
    // A press that starts nothing (no link, interaction or address under it) shows where the links are.
    this.screen.addEventListener('mousedown', (ev) => {
      if (!this.config.hintLinks || this.config.alwaysShowLinks) return;
      const hit = (ev.target as Element).closest('.zv-entry') as HTMLElement | null;
      const entry = hit ? this.current?.entries.get(hit.dataset.entry ?? '') : undefined;
      if (entry) {
        const r = entry.el.getBoundingClientRect();
        const x = (ev.clientX - r.left) * (entry.w / (r.width || 1)), y = (ev.clientY - r.top) * (entry.h / (r.height || 1));
        if (entry.linkAt(x, y) || entry.entryAt(x, y) || entry.control?.externalUrl) return;
      }
      this.flashLinks();
    });
    window.addEventListener('scroll', () => this.placeComments());
    const first = this.firstPage(this.project.tree) ?? [...this.docs.keys()].find((k) => k !== 'main');
    if (first) await this.show(first, null);
    this.firstShownAt = performance.now();
    this.resolveFirst();
  }

  private firstPage(nodes: PageNode[]): string | null {
    for (const n of nodes) {
      if (!n.isFolder && this.docs.has(n.id)) return n.id;
      const inner = this.firstPage(n.children);
      if (inner) return inner;
    }
    return null;
  }

  private buildPanel(): HTMLElement {
    const title = el('div', 'zv-panel-title', this.project.name);
    this.panel.appendChild(title);
    const list = (nodes: PageNode[]): HTMLUListElement => {
      const ul = el('ul', 'zv-panel-list');
      for (const n of nodes) {
        const li = el('li', n.isFolder ? 'zv-panel-folder' : 'zv-panel-page');
        const label = el(n.isFolder ? 'span' : 'a', 'zv-panel-name', n.name);
        if (!n.isFolder) {
          label.dataset.page = n.id;
          label.addEventListener('click', () => { void this.follow(n.id, null, null); });
        }
        li.appendChild(label);
        if (n.children.length) li.appendChild(list(n.children));
        ul.appendChild(li);
      }
      return ul;
    };
    this.panel.appendChild(list(this.project.tree));
    return this.panel;
  }

  page(id: string): Page | null {
    let p = this.pages.get(id);
    if (!p) {
      const doc = parseXml(this.docs.get(id) ?? '');
      if (!doc) return null;
      p = readPage(id, doc);
      this.pages.set(id, p);
    }
    return p;
  }

  toast(text: string): void {
    const t = el('div', 'zv-toast', text);
    document.body.appendChild(t);
    clock.after(2000, () => t.remove());
  }

  /** Follows a link: back, a page of the package, or an alert and the link emptied. */
  async follow(target: string, source: Control | null, link: { target: string } | null): Promise<void> {
    if (this.transitioning) return;
    if (target === BACK) {
      // Going back is navigation: it never plays the link's transition.
      const prev = this.history[this.history.length - 1];
      if (prev === undefined) { this.toast(NO_PREVIOUS); return; }
      if (this.current && prev === this.current.page.id) return;
      this.history.pop();
      await this.show(prev, null);
      return;
    }
    if (!this.docs.has(target)) {
      window.alert(PAGE_MISSING);
      if (link) { link.target = ''; this.emptied.add(target); this.refreshHotspots(); }
      return;
    }
    const current = this.current?.page.id;
    if (current === target) return;
    if (await this.show(target, source) && current !== undefined && this.history[this.history.length - 1] !== current) {
      this.history.push(current);
    }
  }

  private orientationOf(p: Page): string {
    return p.orientation || this.project.orientation || 'MoPortrait';
  }

  /** Shows a page; false when the package holds no pictures or no readable document for it. */
  async show(id: string, source: Control | null): Promise<boolean> {
    const page = this.page(id);
    const render = page ? await loadRender(id) : null;
    if (!page || !render) { console.warn(`Zorvane player: page ${id} is not in this package.`); return false; }
    const view = new PageView(page, render, this.config.showComments);
    await view.ready;
    this.runtime.terminateAll();
    const old = this.current;
    this.wire(view);
    this.screen.style.width = this.screen.classList.contains('zv-in-shell') ? this.screen.style.width : `${render.width}px`;
    this.screen.style.height = this.screen.classList.contains('zv-in-shell') ? this.screen.style.height : `${render.height}px`;
    this.current = view;
    const mobile = this.project.platform === 'MtMobile' || this.project.platform === 'MtPad';
    const type = source ? TRANSITION_TYPES.indexOf(source.animate) : 0;
    const sameTurn = old !== null && this.orientationOf(old.page) === this.orientationOf(page);
    this.screen.appendChild(view.el);
    if (old && mobile && sameTurn && type > 0 && type < 10 && source) {
      this.transitioning = true;
      await this.transition(old.el, view.el, type, source.animateDuration, source.animateDelay);
      this.transitioning = false;
    }
    old?.el.remove();
    this.panel.querySelectorAll('.zv-current').forEach((e) => e.classList.remove('zv-current'));
    this.panel.querySelector(`[data-page="${CSS.escape(id)}"]`)?.classList.add('zv-current');
    this.placeComments();
    this.startLoad(view);
    return true;
  }

  /** Plays a page transition on the clock: push, slide or fade, linear as the preview's. */
  private transition(oldEl: HTMLElement, newEl: HTMLElement, type: number, duration: number, delay: number): Promise<void> {
    const W = this.screen.clientWidth, H = this.screen.clientHeight;
    const place = (e: HTMLElement, x: number, y: number, o = 1): void => {
      e.style.transform = `translate(${x}px, ${y}px)`;
      e.style.opacity = String(o);
    };
    const frame = (p: number): void => {
      const q = 1 - p;
      switch (type) {
        case 1: place(newEl, W * q, 0); place(oldEl, -W * p, 0); break;
        case 2: place(newEl, -W * q, 0); place(oldEl, W * p, 0); break;
        case 3: place(newEl, 0, H * q); place(oldEl, 0, -H * p); break;
        case 4: place(newEl, 0, -H * q); place(oldEl, 0, H * p); break;
        case 5: place(newEl, W * q, 0); break;
        case 6: place(newEl, -W * q, 0); break;
        case 7: place(newEl, 0, H * q); break;
        case 8: place(newEl, 0, -H * q); break;
        default: place(newEl, 0, 0, p); place(oldEl, 0, 0, q); break;
      }
    };
    frame(0);
    const linear = curveOf(1, false);
    return new Promise((resolve) => {
      clock.after(Math.max(0, delay), () => {
        const start = clock.now();
        const ms = Math.max(1, duration);
        const stop = clock.everyFrame((now) => {
          const p = Math.min(1, (now - start) / ms);
          frame(linear(p));
          if (p >= 1) {
            stop();
            newEl.style.transform = '';
            newEl.style.opacity = '';
            resolve();
          }
        });
      });
    });
  }

  private startLoad(view: PageView): void {
    for (const e of view.entries.values()) this.trigger(e, 'atLoad', null);
  }

  /** Starts the first checked behaviour of the component's first checked event of the type under the point. */
  private trigger(e: EntryView, type: string, at: { x: number; y: number } | null): boolean {
    const c = e.control;
    if (!c) return false;
    for (const entry of c.entries) {
      if (!isValidEntry(entry) && type !== 'atLoad') continue;
      if (at && !rectHas(entry.area, at.x, at.y)) continue;
      const ev = entry.events.find((v) => v.type === type && v.checked);
      if (!ev) continue;
      const b = ev.behaviours[0];
      if (!b) continue;
      const hasTerminateFor = (targetId: string): boolean => c.entries.some((en) => en.events.some((v) => v.behaviours.some((bb) =>
        bb.targets.some((t) => t.targetId === targetId && t.commands.some((cm) => cm.name === 'Terminate')))));
      this.runtime.start(c.id, b, hasTerminateFor);
      return true;
    }
    return false;
  }

  private wire(view: PageView): void {
    for (const e of view.entries.values()) {
      const c = e.control;
      if (!c) continue;
      const hot = [...c.links.filter(isValidLink).map((l) => l.area), ...c.entries.filter(isValidEntry).map((en) => en.area)];
      for (const a of hot) {
        const h = el('div', 'zv-hot');
        h.style.left = `${a.left}px`;
        h.style.top = `${a.top}px`;
        h.style.width = `${a.right - a.left}px`;
        h.style.height = `${a.bottom - a.top}px`;
        if (c.links.some((l) => isValidLink(l) && l.area === a)) h.classList.add('zv-link');
        e.el.appendChild(h);
      }
      if (c.externalUrl) e.el.classList.add('zv-has-address');
      const local = (ev: MouseEvent): { x: number; y: number } => {
        const r = e.el.getBoundingClientRect();
        return { x: (ev.clientX - r.left) * (e.w / (r.width || 1)), y: (ev.clientY - r.top) * (e.h / (r.height || 1)) };
      };
      const act = (ev: MouseEvent, linkEvent: string, type: string): void => {
        if (e.el !== (ev.target as Element).closest('.zv-entry')) return;
        const p = local(ev);
        const link = c.linkEvent.toLowerCase() === linkEvent.toLowerCase() ? e.linkAt(p.x, p.y) : null;
        this.trigger(e, type, p);
        if (link) { void this.follow(link.target, c, link); return; }
        if (type === 'atClick' && c.externalUrl) {
          const url = openableAddress(c.externalUrl);
          if (url) window.open(url, '_blank', 'noopener,noreferrer');
        }
      };
      e.el.addEventListener('click', (ev) => act(ev, 'AtClick', 'atClick'));
      e.el.addEventListener('dblclick', (ev) => act(ev, 'AtDoubleClick', 'atDoubleClick'));
      e.el.addEventListener('contextmenu', (ev) => { ev.preventDefault(); act(ev, 'AtRightClick', 'atRightClick'); });
      e.el.addEventListener('mouseenter', () => {
        this.trigger(e, 'atMouseEnter', null);
        if (this.config.hoverShowRemarks && c.remark) this.showRemark(e, c.remark);
      });
      e.el.addEventListener('mouseleave', () => {
        this.trigger(e, 'atMouseLeave', null);
        this.bubble.hidden = true;
      });
    }
  }

  private refreshHotspots(): void {
    if (!this.current) return;
    for (const e of this.current.entries.values()) {
      const c = e.control;
      if (!c) continue;
      e.el.querySelectorAll(':scope > .zv-link').forEach((h) => {
        const left = parseFloat((h as HTMLElement).style.left), top = parseFloat((h as HTMLElement).style.top);
        if (!c.links.some((l) => isValidLink(l) && l.area.left === left && l.area.top === top)) h.remove();
      });
    }
  }

  private showRemark(e: EntryView, text: string): void {
    const r = e.el.getBoundingClientRect();
    this.bubble.textContent = text;
    this.bubble.style.left = `${r.right + window.scrollX + 4}px`;
    this.bubble.style.top = `${r.top + window.scrollY}px`;
    this.bubble.hidden = false;
  }

  /** A press beside every link lets the link areas flash: their opacity falls from 0.5 to 0 in 0.8 s. */
  flashLinks(): void {
    if (this.flashing) return;
    this.flashing = true;
    const body = document.body;
    body.style.setProperty('--zv-flash', '0.5');
    body.classList.add('zv-flash-links');
    const start = clock.now();
    const stop = clock.everyFrame((now) => {
      const p = Math.min(1, (now - start) / 800);
      body.style.setProperty('--zv-flash', String(0.5 * (1 - p)));
      if (p >= 1) {
        stop();
        body.classList.remove('zv-flash-links');
        this.flashing = false;
      }
    });
  }

  /** Comment components stay where they are on screen while the page scrolls, unless they scroll with it. */
  placeComments(): void {
    if (this.config.scrollRemarks || !this.current) return;
    for (const e of this.current.entries.values()) {
      if (!e.control?.isComment || e.render.parent) continue;
      e.el.style.marginLeft = `${window.scrollX}px`;
      e.el.style.marginTop = `${window.scrollY}px`;
    }
  }
}

const player = new Player();
// A small window for tests and for looking into a package by hand.
window.zvPlayer = {
  player,
  clock,
  ready: () => player.firstShown,
  firstShownAt: () => player.firstShownAt,
  page: () => player.current?.page.id ?? null,
  entry: (id: string) => {
    const e = player.current?.entries.get(id);
    return e ? {
      x: e.x, y: e.y, w: e.w, h: e.h, opacity: e.opacity, shown: e.shown, picture: e.picture,
      rotation: e.rotation, scaleX: e.scaleX, scaleY: e.scaleY, centerX: e.centerX, centerY: e.centerY,
    } : null;
  },
  busy: (id: string) => player.runtime.isBusy(id),
  running: () => player.runtime.running || player.transitioning,
  valueAtFor: (kind: number, out: boolean, p: number) => valueAt(p, curveOf(kind, out), 0, 1, false),
};
void player.boot();
