// A page on screen: its picture, and each entry as a layer of its own nested
// under its containing entry, so moving or hiding a container carries what it holds.

import { Control, Page, isValidEntry, isValidLink, rectHas, Link, InteractionEntry } from './model';
import type { CarouselView } from './carousel';
import { Look, RenderEntry, RenderPage, packagePath } from './render';

export class EntryView {
  readonly el: HTMLDivElement;
  readonly img: HTMLImageElement;
  /** Position in its parent's space (the component's X and Y), size, as the run time changes them. */
  x: number; y: number; w: number; h: number;
  opacity: number;
  designOpacity: number;
  shown: boolean;
  rotation = 0;
  /** Rotation centre as fractions of the size. */
  centerX = 0.5; centerY = 0.5;
  scaleX = 1; scaleY = 1;
  picture: string;
  /** Per look command name, the key of the command whose end the entry shows ("" or absent: as the page starts). */
  lookState: Record<string, string> = {};
  readonly children: EntryView[] = [];

  constructor(readonly render: RenderEntry, public control: Control | undefined, parentX: number, parentY: number,
              readonly showComments: boolean) {
    this.x = render.x - parentX;
    this.y = render.y - parentY;
    this.w = render.w;
    this.h = render.h;
    this.designOpacity = typeof render.opacity === 'number' ? render.opacity : control ? control.opacity : 1;
    this.opacity = this.designOpacity;
    this.shown = render.visible !== false;
    this.el = document.createElement('div');
    this.el.className = 'zv-entry';
    this.el.dataset.entry = render.id;
    this.el.style.zIndex = String(Math.trunc(Number(render.z) || 0));
    this.img = document.createElement('img');
    this.img.className = 'zv-entry-picture';
    this.img.alt = '';
    this.img.draggable = false;
    this.picture = render.picture;
    const src = packagePath(render.picture);
    if (src) this.img.src = src;
    this.el.appendChild(this.img);
    this.apply();
  }

  get id(): string { return this.render.id; }

  get isComment(): boolean { return this.control ? this.control.isComment : this.render.comment === true; }

  /** The component's document arrived after its pictures showed. */
  bind(control: Control | undefined): void {
    this.control = control;
    if (typeof this.render.opacity !== 'number' && control) {
      this.designOpacity = control.opacity;
      this.opacity = control.opacity;
    }
    this.apply();
  }

  apply(): void {
    const s = this.el.style;
    s.left = `${this.x}px`;
    s.top = `${this.y}px`;
    s.width = `${this.w}px`;
    s.height = `${this.h}px`;
    s.opacity = String(this.opacity);
    const hidden = !this.shown || (this.isComment && !this.showComments);
    // A shown entry takes its container's visibility: what a hidden container holds stays hidden.
    s.visibility = hidden ? 'hidden' : '';
    // Scaling keeps the top-left corner; the rotation turns about its centre on the scaled box.
    const cx = this.centerX * this.w * this.scaleX, cy = this.centerY * this.h * this.scaleY;
    s.transform = this.rotation !== 0 || this.scaleX !== 1 || this.scaleY !== 1
      ? `translate(${cx}px, ${cy}px) rotate(${this.rotation}deg) translate(${-cx}px, ${-cy}px) scale(${this.scaleX}, ${this.scaleY})` : '';
  }

  /** Shows the picture of a look (or the entry's own picture), at the look's bounds when it has them. */
  setPicture(picture: string, look?: Look): void {
    const src = packagePath(picture);
    if (!src) return;
    this.picture = picture;
    this.img.src = src;
    if (look && look.w > 0 && look.h > 0) {
      this.w = look.w;
      this.h = look.h;
      this.apply();
    }
  }

  /** The first valid link whose area holds the point (component coordinates). */
  linkAt(px: number, py: number): Link | null {
    return this.control?.links.find((l) => isValidLink(l) && rectHas(l.area, px, py)) ?? null;
  }

  entryAt(px: number, py: number): InteractionEntry | null {
    return this.control?.entries.find((e) => isValidEntry(e) && rectHas(e.area, px, py)) ?? null;
  }
}

/** A page whose document is not read yet: its pictures show, nothing reacts. */
export function unreadPage(id: string): Page {
  return { id, orientation: '', controls: new Map(), order: [] };
}

export class PageView {
  readonly el: HTMLDivElement;
  readonly entries = new Map<string, EntryView>();
  readonly ready: Promise<void>;
  /** False while the view shows only pictures (made with unreadPage). */
  read: boolean;
  /** The page's carousels, made when the page starts reacting. */
  carousels: CarouselView[] = [];

  constructor(public page: Page, readonly render: RenderPage, showComments: boolean, read = true) {
    this.read = read;
    this.el = document.createElement('div');
    this.el.className = 'zv-page';
    this.el.dataset.page = page.id;
    this.el.style.width = `${render.width}px`;
    this.el.style.height = `${render.height}px`;
    const scale = render.scale > 0 ? render.scale : 1;
    const pic = document.createElement('img');
    pic.className = 'zv-page-picture';
    pic.alt = '';
    pic.draggable = false;
    const waits: Promise<void>[] = [];
    const loaded = (img: HTMLImageElement): Promise<void> =>
      img.complete ? Promise.resolve() : new Promise((r) => { img.onload = img.onerror = () => r(); });
    const src = packagePath(render.picture);
    if (src) {
      pic.src = src;
      waits.push(loaded(pic).then(() => {
        pic.style.width = `${pic.naturalWidth / scale}px`;
        pic.style.height = `${pic.naturalHeight / scale}px`;
      }));
    }
    pic.style.left = `${-(render.offset?.x ?? 0) / scale}px`;
    pic.style.top = `${-(render.offset?.y ?? 0) / scale}px`;
    this.el.appendChild(pic);

    const byId = new Map(render.entries.map((e) => [e.id, e]));
    const make = (e: RenderEntry): EntryView => {
      const existing = this.entries.get(e.id);
      if (existing) return existing;
      const parent = e.parent && byId.has(e.parent) && e.parent !== e.id ? make(byId.get(e.parent)!) : null;
      const v = new EntryView(e, page.controls.get(e.id), parent ? parent.render.x : 0, parent ? parent.render.y : 0, showComments);
      this.entries.set(e.id, v);
      if (parent) parent.children.push(v);
      (parent ? parent.el : this.el).appendChild(v.el);
      waits.push(loaded(v.img));
      return v;
    };
    for (const e of [...render.entries].sort((a, b) => (a.z ?? 0) - (b.z ?? 0))) {
      if (typeof e.id === 'string') make(e);
    }
    this.ready = Promise.all(waits).then(() => undefined);
  }

  /** Takes the page's document once it is read. */
  bind(page: Page): void {
    this.page = page;
    this.read = true;
    for (const e of this.entries.values()) e.bind(page.controls.get(e.id));
  }

  /** The page's entries that a stack or content panel switches between, in the panel's order. */
  panelItems(panel: EntryView): EntryView[] {
    const order = panel.control?.children ?? [];
    const items = [...panel.children];
    items.sort((a, b) => {
      const ia = order.indexOf(a.id), ib = order.indexOf(b.id);
      return (ia < 0 ? 1e9 : ia) - (ib < 0 ? 1e9 : ib) || a.render.z - b.render.z;
    });
    return items;
  }
}
