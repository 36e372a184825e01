// The pictures the program painted for a page, as the exporter describes them
// in render/<page>.js: the page without its entries, and each entry (a
// component the player moves, shows, hides or switches) on its own.

/** A picture of an entry after commands that change its look. "state" names, per command name
 *  ("Set Color", "Set Text Color", "Set Text"), the key of the command whose end it shows ("" for
 *  the look the page starts with): one picture per mix of looks, so a text and its colour set by
 *  two commands both show. Packages without "state" have one look per command. */
export interface Look {
  command: string; picture: string; x: number; y: number; w: number; h: number;
  state?: Record<string, string>;
}

export interface Box { x: number; y: number; w: number; h: number }

/** What the preview's indicator layer paints over a carousel: one picture per shown picture (the
 *  layer's size, in "box" of the entry), the rectangles a press on an indicator or arrow takes
 *  (the carousel's own coordinates), and each arrow's picture, shown while the pointer is on it. */
export interface CarouselIndicator {
  box: Box; pictures: string[]; dots: Box[];
  back?: Box & { picture: string }; next?: Box & { picture: string };
}

/** A carousel or image slider: its pictures' (slides') entries in order, the one shown first,
 *  automatic play, the switch (none, push, slide, fade over aniDuration ms) and its indicators
 *  (absent when it has none). */
export interface CarouselRender {
  /** "carousel" (absent in older packages) or "slider": how the indicator takes the pointer. */
  kind?: string;
  items: string[]; index: number; autoPlay: boolean; interval: number; aniType: number; aniDuration: number;
  indicator?: CarouselIndicator;
}

export interface RenderEntry {
  id: string; parent: string;
  x: number; y: number; w: number; h: number;
  z: number; visible: boolean; picture: string; looks: Look[];
  /** The component's own opacity and whether it is a comment: what the page looks like
   *  before its document is read (older packages leave them to the document). */
  opacity?: number; comment?: boolean;
  carousel?: CarouselRender;
}

export interface RenderPage {
  version: number; page: string; width: number; height: number; scale: number;
  offset: { x: number; y: number }; picture: string; entries: RenderEntry[];
  /** A desktop page's window, painted at the page's scale around the page (its screen). */
  frame?: { picture: string; screen: { x: number; y: number; w: number; h: number } };
}

/** The device shell (or a desktop page's window): its picture, painted at "scale" picture pixels
 *  per page unit (1 when absent), and where the page shows inside it, in picture pixels. */
export interface Shell { picture: string; scale?: number; screen: { x: number; y: number; w: number; h: number } }

/** Picture pixels per page unit of a shell or page description; 1 when it names none usable. */
export function pictureScale(s: unknown): number {
  return typeof s === 'number' && Number.isFinite(s) && s > 0 ? s : 1;
}

declare global {
  interface Window {
    zvRender?: Record<string, RenderPage>;
    /** Null when the package says the project has no device shell. */
    zvShell?: Shell | null;
    /** The page the player opens on (render/start.js, which also sets its description), known
     *  before the documents are parsed. */
    zvStart?: unknown;
  }
}

/** A package path is used only when it stays inside the package: no scheme, no root, no "..". */
export function packagePath(p: unknown): string | null {
  if (typeof p !== 'string' || p === '') return null;
  if (/^[a-z][a-z0-9+.-]*:/i.test(p) || p.startsWith('/') || p.includes('\\')) return null;
  if (p.split('/').some((s) => s === '..' || s === '')) return null;
  return p;
}

/** Loads a package script once (file:// forbids reading the JSON itself); resolves false when it is missing. */
function loadScript(src: string): Promise<boolean> {
  return new Promise((resolve) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = () => resolve(true);
    s.onerror = () => { s.remove(); resolve(false); };
    // The head: the player may ask for pictures before the body exists.
    document.head.appendChild(s);
  });
}

const pending = new Map<string, Promise<RenderPage | null>>();

function knownRender(pageId: string): RenderPage | null {
  const all = window.zvRender;
  const r = all && typeof all === 'object' && Object.prototype.hasOwnProperty.call(all, pageId) ? all[pageId] : null;
  return r && typeof r === 'object' && Array.isArray(r.entries) ? r : null;
}

export function loadRender(pageId: string): Promise<RenderPage | null> {
  let p = pending.get(pageId);
  if (!p) {
    // render/start.js carries the first page's description: no further file before its pictures.
    const known = knownRender(pageId);
    const path = packagePath(`render/${pageId}.js`);
    p = known ? Promise.resolve(known)
      : (path ? loadScript(path) : Promise.resolve(false)).then(() => knownRender(pageId));
    pending.set(pageId, p);
  }
  return p;
}

export async function loadShell(): Promise<Shell | null> {
  await loadScript('render/shell.js');
  const s = window.zvShell;
  return s && typeof s === 'object' && s.screen ? s : null;
}
