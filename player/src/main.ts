// The player of an exported package: reads the settings (window.config) and
// the page documents the package embeds, and plays the pages as the program's
// preview does, with the pictures the program painted.

import { CarouselView } from './carousel';
import { clock } from './clock';
import { curveOf, valueAt } from './easing';
import { Behaviour, Control, InteractionEntry, Page, PageNode, Project, isValidEntry, isValidLink, parseXml, readPage, readProject } from './model';
import { RenderPage, Shell, loadRender, loadShell, packagePath, pictureScale } from './render';
import { Runtime } from './runtime';
import { EntryView, PageView, unreadPage } from './view';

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

/** The player starts in the head; what it adds goes into the body once the parser made it. */
function bodyExists(): Promise<void> {
  if (document.body) return Promise.resolve();
  return new Promise((resolve) => {
    const watch = new MutationObserver(() => {
      if (document.body) { watch.disconnect(); resolve(); }
    });
    watch.observe(document.documentElement, { childList: true });
  });
}

/** Resolves once the parser has read the whole document, page documents included. */
function documentParsed(): Promise<void> {
  if (document.readyState !== 'loading') return Promise.resolve();
  return new Promise((resolve) => document.addEventListener('DOMContentLoaded', () => resolve(), { once: true }));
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
  /** The frame the screen is in: the device shell, which holds every page, or the shown desktop page's window. */
  private frame: HTMLElement | null = null;
  private deviceShell = false;
  firstShown: Promise<void>;
  /** When the first page showed, in the page's own time (ms since navigation began). */
  firstShownAt = 0;
  private resolveFirst: () => void = () => {};

  constructor() {
    this.firstShown = new Promise((r) => { this.resolveFirst = r; });
  }

  /** Shows the first page as early as it can: the player starts in the head, so its pictures
   *  (named by render/start.js) load while the browser still parses the page documents; the
   *  documents are read once parsed, and only then does the page react. */
  async boot(): Promise<void> {
    // The player runs before the parser reaches the body: the first page's pictures and the
    // shell's start loading now, and go on screen once the body exists.
    const start = typeof window.zvStart === 'string' ? window.zvStart : null;
    const firstView = start !== null ? this.picturesOf(start) : Promise.resolve(null);
    const shell = this.config.shell !== '' ? loadShell() : null;
    await bodyExists();
    document.body.style.backgroundColor = this.config.background;
    document.body.classList.toggle('zv-always-links', this.config.alwaysShowLinks);
    document.body.classList.toggle('zv-hover-links', this.config.hoverShowLinks);
    const app = el('div', 'zv-app');
    app.appendChild(this.stage);
    document.body.appendChild(app);
    this.bubble.hidden = true;
    document.body.appendChild(this.bubble);
    let shown = Promise.resolve();
    if (shell) {
      shown = shell.then(async (s) => {
        await this.placeScreen(s);
        this.deviceShell = s !== null;
      });
    } else {
      void this.placeScreen(null);
    }
    const early = this.showPictures(firstView, shown);

    await documentParsed();
    for (const s of Array.from(document.querySelectorAll('script[type="application/xml"]'))) {
      if (s.id) this.docs.set(s.id, s.textContent ?? '');
    }
    const main = parseXml(this.docs.get('main') ?? '');
    if (main) this.project = readProject(main);
    document.title = this.project.name;
    if (this.config.showControlPanel) {
      app.insertBefore(this.buildPanel(), this.stage);
      this.fitStage();
    }
    if (this.config.iOSGuide && /iPhone|iPad|iPod/.test(navigator.userAgent)) {
      document.body.appendChild(el('div', 'zv-ios-guide', IOS_GUIDE));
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
    window.addEventListener('resize', () => this.fitStage());
    await shown;
    await early;
    const first = this.firstPage(this.project.tree) ?? [...this.docs.keys()].find((k) => k !== 'main');
    const view = this.current;
    if (view && !view.read) {
      // The pictures of the page named in render/start.js show already: it gets its document.
      const page = view.page.id === first ? this.page(first) : null;
      if (page) {
        view.bind(page);
        this.wire(view);
        this.entered(view);
      } else {
        view.el.remove();
        this.current = null;
      }
    }
    if (!this.current && first) await this.show(first, null);
    if (this.current && this.firstShownAt === 0) this.firstShownAt = performance.now();
    this.resolveFirst();
  }

  /** The screen inside a frame's picture (the device shell's, or a desktop page's window), or on
   *  its own. The frame's picture is painted at a scale of its own, like the pages' pictures: both
   *  are drawn in page units, so the page fills the frame's screen. Resolves once the frame is
   *  drawn at its size; the frame before it goes then, so no page shows without one meanwhile. */
  private async placeScreen(shell: Shell | null): Promise<void> {
    let pic: HTMLImageElement | null = null;
    if (shell) {
      pic = el('img', 'zv-shell-picture');
      pic.alt = '';
      pic.src = shell.picture;
      const p = pic;
      await new Promise<void>((r) => { if (p.complete) r(); else p.onload = p.onerror = () => r(); });
    }
    this.frame?.remove();
    this.frame = null;
    if (!shell || !pic) {
      this.screen.classList.remove('zv-in-shell');
      this.screen.style.left = this.screen.style.top = '';
      this.stage.appendChild(this.screen);
      this.fitStage();
      return;
    }
    const scale = pictureScale(shell.scale);
    const frame = el('div', 'zv-shell');
    if (pic.naturalWidth > 0) {
      pic.style.width = `${pic.naturalWidth / scale}px`;
      pic.style.height = `${pic.naturalHeight / scale}px`;
    }
    frame.appendChild(pic);
    this.screen.style.left = `${shell.screen.x / scale}px`;
    this.screen.style.top = `${shell.screen.y / scale}px`;
    this.screen.style.width = `${shell.screen.w / scale}px`;
    this.screen.style.height = `${shell.screen.h / scale}px`;
    this.screen.classList.add('zv-in-shell');
    frame.appendChild(this.screen);
    this.stage.appendChild(frame);
    this.frame = frame;
    this.fitStage();
  }

  /** A frame wider than the room beside the control panel is drawn smaller, so the whole device
   *  or window shows; the stage then takes the smaller size and stays centred. A frame that fits,
   *  and a page without a frame (a web page, a whiteboard), keep their own size. */
  fitStage(): void {
    const frame = this.frame;
    const stage = this.stage.style;
    if (!frame) {
      stage.width = stage.height = '';
      return;
    }
    frame.style.transform = '';
    const w = frame.offsetWidth, h = frame.offsetHeight;
    const app = this.stage.parentElement;
    const panel = app && this.panel.parentElement === app ? this.panel.offsetWidth : 0;
    const room = (app ? app.clientWidth : document.documentElement.clientWidth) - panel;
    const k = w > room && room > 0 ? room / w : 1;
    frame.style.transformOrigin = '0 0';
    frame.style.transform = k < 1 ? `scale(${k})` : '';
    stage.width = `${w * k}px`;
    stage.height = `${h * k}px`;
  }

  /** A desktop page shows in its own window, painted at the page's size with its title; the
   *  device shell, once placed, holds every page. */
  private async placeWindow(render: RenderPage): Promise<void> {
    if (this.deviceShell) return;
    const f = render.frame;
    const picture = f && typeof f === 'object' && f.screen ? packagePath(f.picture) : null;
    const own = f && picture ? { picture, scale: render.scale, screen: f.screen } : null;
    if (!own && !this.frame) return;
    await this.placeScreen(own);
  }

  /** A page's pictures before its document is read (they load as soon as the view exists). */
  private async picturesOf(id: string): Promise<PageView | null> {
    const render = await loadRender(id);
    return render ? new PageView(unreadPage(id), render, this.config.showComments, false) : null;
  }

  /** The first page's pictures on screen; nothing when another page came first. */
  private async showPictures(pictures: Promise<PageView | null>, screenPlaced: Promise<void>): Promise<void> {
    const view = await pictures;
    if (!view || this.current) return;
    await Promise.all([view.ready, screenPlaced]);
    if (this.current) return;
    await this.placeWindow(view.render);
    if (this.current) return;
    this.current = view;
    this.sizeScreen(view.render);
    this.screen.appendChild(view.el);
    this.firstShownAt = performance.now();
  }

  private sizeScreen(render: RenderPage): void {
    if (this.screen.classList.contains('zv-in-shell')) return;
    this.screen.style.width = `${render.width}px`;
    this.screen.style.height = `${render.height}px`;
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

  isMobile(): boolean {
    return this.project.platform === 'MtMobile' || this.project.platform === 'MtPad';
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
    await this.placeWindow(render);
    this.runtime.terminateAll();
    const old = this.current;
    this.wire(view);
    this.sizeScreen(render);
    this.current = view;
    const mobile = this.isMobile();
    const type = source ? TRANSITION_TYPES.indexOf(source.animate) : 0;
    const sameTurn = old !== null && this.orientationOf(old.page) === this.orientationOf(page);
    this.screen.appendChild(view.el);
    // A page taller than the device's screen scrolls in it, as in the preview; each page starts at its top.
    this.screen.scrollTop = 0;
    if (old && mobile && sameTurn && type > 0 && type < 10 && source) {
      this.transitioning = true;
      await this.transition(old.el, view.el, type, source.animateDuration, source.animateDelay);
      this.transitioning = false;
    }
    old?.el.remove();
    old?.carousels.forEach((c) => c.stop());
    this.entered(view);
    return true;
  }

  /** A page on screen with its document: the panel marks it, its page-load interactions start. */
  private entered(view: PageView): void {
    this.panel.querySelectorAll('.zv-current').forEach((e) => e.classList.remove('zv-current'));
    this.panel.querySelector(`[data-page="${CSS.escape(view.page.id)}"]`)?.classList.add('zv-current');
    this.placeComments();
    for (const c of view.carousels) c.start();
    this.startLoad(view);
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

  /** The page-load interactions: every component's first entry, in the page's order. */
  private startLoad(view: PageView): void {
    for (const id of view.page.order) {
      const e = view.entries.get(id);
      const first = e?.control?.entries[0];
      if (e && first) this.startInteraction(e, 'atLoad', first);
    }
  }

  /** Starts the first behaviour of the entry's first checked event of the type, when every target is on the page. */
  private startInteraction(e: EntryView, type: string, entry: InteractionEntry | null): void {
    const c = e.control;
    const page = this.current;
    if (!c || !entry || !page) return;
    const b = entry.events.find((v) => v.type === type && v.checked)?.behaviours[0];
    if (!b || b.targets.some((t) => !page.page.controls.has(t.targetId))) return;
    const hasTerminateFor = (targetId: string): boolean => c.entries.some((en) => en.events.some((v) => v.behaviours.some((bb) =>
      bb.targets.some((t) => t.targetId === targetId && t.commands.some((cm) => cm.name === 'Terminate')))));
    this.runtime.start(c.id, b, hasTerminateFor);
  }

  /** An event on a component: a link under the pointer whose trigger matches is followed 10 ms
   *  later (and true answered); otherwise the entry's interaction of the event starts, a link of
   *  another event beside it taking nothing away (each event plays what is set for it). */
  private triggerInteraction(e: EntryView, type: string, at: { x: number; y: number }): boolean {
    const link = e.linkAt(at.x, at.y);
    const entry = e.entryAt(at.x, at.y);
    if (!link) {
      this.startInteraction(e, type, entry);
      return false;
    }
    const wanted: Record<string, string> = { atClick: 'atclick', atRightClick: 'atrightclick', atDoubleClick: 'atdoubleclick' };
    if (wanted[type] !== undefined && wanted[type] === e.control!.linkEvent.toLowerCase()) {
      const source = e.control!;
      clock.after(10, () => { void this.follow(link.target, source, link); });
      return true;
    }
    this.startInteraction(e, type, entry);
    return false;
  }

  private wire(view: PageView): void {
    const host = {
      page: () => this.current,
      play: (source: string, b: Behaviour, done: (byTerminate: boolean) => void) => this.runtime.start(source, b, () => false, done),
    };
    for (const e of view.entries.values()) {
      if (e.render.carousel && typeof e.render.carousel === 'object' && Array.isArray(e.render.carousel.items)) {
        view.carousels.push(new CarouselView(e, e.render.carousel, view, host));
      }
    }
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
      const own = (ev: MouseEvent): boolean => e.el === (ev.target as Element).closest('.zv-entry');
      const mobile = this.isMobile();
      let pressedAt = -1, upAt = 0, clicks = 0, pressed = false;
      let cancelLongPress: (() => void) | null = null;
      let hover = { x: 0, y: 0 };
      // The second release within (150, 400) ms of the first is a double click.
      const doubleClick = (): boolean => {
        const now = clock.now();
        if (clicks === 1) {
          clicks = 0;
          const d = now - upAt;
          upAt = now;
          if (d > 150 && d < 400) return true;
        } else {
          if (!pressed) return false;
          upAt = now;
        }
        clicks++;
        return false;
      };
      const clickStep = (at: { x: number; y: number }, double: boolean): void => {
        if (e.linkAt(at.x, at.y) || e.entryAt(at.x, at.y)) {
          const r = this.triggerInteraction(e, 'atClick', at);
          if (double && !r) this.triggerInteraction(e, 'atDoubleClick', at);
        }
        if (c.externalUrl) {
          const url = openableAddress(c.externalUrl);
          if (url) window.open(url, '_blank', 'noopener,noreferrer');
        }
      };
      e.el.addEventListener('mousedown', (ev) => {
        if (!own(ev) || ev.button !== 0) return;
        pressed = true;
        pressedAt = clock.now();
        if (mobile) {
          const at = local(ev);
          cancelLongPress?.();
          cancelLongPress = clock.after(800, () => {
            cancelLongPress = null;
            this.startInteraction(e, 'atLongPress', e.entryAt(at.x, at.y));
          });
        }
      });
      e.el.addEventListener('mouseup', (ev) => {
        if (!own(ev)) return;
        const at = local(ev);
        if (mobile) {
          if (ev.button !== 0) return;
          if (clock.now() - pressedAt > 799) return;
          cancelLongPress?.();
          cancelLongPress = null;
          clickStep(at, false);
          return;
        }
        if (ev.button === 2) { this.triggerInteraction(e, 'atRightClick', at); return; }
        if (ev.button !== 0) return;
        clickStep(at, doubleClick());
      });
      e.el.addEventListener('contextmenu', (ev) => ev.preventDefault());
      e.el.addEventListener('mousemove', (ev) => { if (own(ev)) hover = local(ev); });
      e.el.addEventListener('mouseenter', () => {
        if (c.remark && this.config.hoverShowRemarks) this.showRemark(e, c.remark);
        if (c.linkCount !== 1 || mobile) return;
        const first = c.links[0]?.area ?? null;
        const at = first ? { x: first.left, y: first.top } : { x: 0, y: 0 };
        this.triggerInteraction(e, 'atMouseEnter', at);
        this.triggerInteraction(e, 'atMouseHovered', at);
      });
      e.el.addEventListener('mouseleave', () => {
        this.bubble.hidden = true;
        if (mobile) return;
        this.triggerInteraction(e, 'atMouseLeave', hover);
        this.triggerInteraction(e, 'atMouseHovered', hover);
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
      if (!e.isComment || e.render.parent) continue;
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
  /** A carousel of the page shown: the picture it shows and the indicator picture over it. */
  carousel: (id: string) => {
    const c = player.current?.carousels.find((k) => k.entry.id === id);
    const layer = c?.entry.el.querySelector(':scope > .zv-carousel-indicator') as HTMLImageElement | null | undefined;
    return c ? { index: c.index, indicator: layer ? layer.getAttribute('src') : null } : null;
  },
  running: () => player.runtime.running || player.transitioning,
  valueAtFor: (kind: number, out: boolean, p: number) => valueAt(p, curveOf(kind, out), 0, 1, false),
};
void player.boot();
