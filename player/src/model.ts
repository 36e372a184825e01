// What the player reads from the documents the package embeds: the page tree
// of the project index and, per page, its components' links and interactions
// (the elements and attributes the program's preview reads).

export interface Rect { left: number; top: number; right: number; bottom: number }

export interface PageNode { id: string; name: string; isFolder: boolean; children: PageNode[] }

export interface Project { name: string; platform: string; orientation: string; tree: PageNode[]; pageIds: Set<string> }

export interface Link { target: string; area: Rect; title: string }

export interface Command {
  name: string;
  checked: boolean;
  params: Map<string, string>;
  key: string;
  recovery: Map<string, number | string>;
  usedDelay: number;
}

export interface Target {
  targetId: string;
  checked: boolean;
  autoRecovery: boolean;
  sequence: boolean;
  shouldRecovery: boolean;
  commands: Command[];
}

export interface Behaviour { checked: boolean; sequence: boolean; targets: Target[] }

export interface InteractionEvent { type: string; checked: boolean; behaviours: Behaviour[] }

export interface InteractionEntry { area: Rect; events: InteractionEvent[] }

export interface Control {
  id: string;
  type: string;
  parent: string;
  children: string[];
  x: number; y: number; w: number; h: number;
  shown: boolean;
  opacity: number;
  isComment: boolean;
  remark: string;
  externalUrl: string;
  linkEvent: string;
  /** Every link element, page link or not, valid or not (the pointer rules count them). */
  linkCount: number;
  animate: string;
  animateDuration: number;
  animateDelay: number;
  links: Link[];
  entries: InteractionEntry[];
}

export interface Page { id: string; orientation: string; controls: Map<string, Control>; order: string[] }

const EMPTY: Rect = { left: 0, top: 0, right: 0, bottom: 0 };

export function parseXml(text: string): Document | null {
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  return doc.getElementsByTagName('parsererror').length > 0 ? null : doc;
}

/** The stored texts' URL form: "+" is a space, %XX a UTF-8 byte; a text that does not decode stays as it is. */
export function urlDecode(s: string): string {
  try {
    return decodeURIComponent(s.replace(/\+/g, ' '));
  } catch {
    return s;
  }
}

function bool(v: string | null): boolean {
  if (v === null) return false;
  if (/^true$/i.test(v)) return true;
  const n = Number(v);
  return v.trim() !== '' && !Number.isNaN(n) && n !== 0;
}

function num(v: string | null, fallback: number): number {
  if (v === null || v.trim() === '') return fallback;
  const n = Number(v);
  return Number.isFinite(n) ? n : fallback;
}

export function parseRect(text: string | null): Rect {
  if (!text) return EMPTY;
  const parts = text.split(/[(),]/).map((p) => p.trim()).filter((p) => p !== '');
  if (parts.length !== 4) return EMPTY;
  const n = parts.map(Number);
  if (n.some((v) => !Number.isFinite(v))) return EMPTY;
  return { left: n[0], top: n[1], right: n[2], bottom: n[3] };
}

export function isEmptyRect(r: Rect): boolean {
  return r.left === 0 && r.top === 0 && r.right === 0 && r.bottom === 0;
}

/** Left and top edges inside, right and bottom outside. */
export function rectHas(r: Rect, x: number, y: number): boolean {
  return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

function childElements(e: Element, name?: string): Element[] {
  return Array.from(e.children).filter((c) => name === undefined || c.tagName === name);
}

function firstChild(e: Element | null | undefined, name: string): Element | null {
  if (!e) return null;
  return childElements(e, name)[0] ?? null;
}

export function readProject(doc: Document): Project {
  const root = doc.documentElement;
  const param = firstChild(firstChild(root, 'params'), 'projectParam');
  const ids = new Set<string>();
  const walk = (e: Element | null): PageNode[] =>
    e ? childElements(e).filter((c) => c.tagName === 'page').map((p) => {
      const id = p.getAttribute('ID') ?? '';
      const isFolder = bool(p.getAttribute('isfolder'));
      if (!isFolder && id) ids.add(id);
      return { id, name: p.getAttribute('name') ?? '', isFolder, children: walk(p) };
    }) : [];
  return {
    name: root.getAttribute('name') ?? '',
    platform: param?.getAttribute('platform') ?? '',
    orientation: param?.getAttribute('screenOrientation') ?? '',
    tree: walk(firstChild(root, 'pages')),
    pageIds: ids,
  };
}

/** The entries of an interactiveData element; an entry holding an unreadable value is dropped, as the program does. */
function readEntries(data: Element | null, comId: string): InteractionEntry[] {
  if (!data) return [];
  const result: InteractionEntry[] = [];
  childElements(data).forEach((entry, ei) => {
    try {
      const events: InteractionEvent[] = [];
      const eventList = firstChild(entry, 'events');
      (eventList ? childElements(eventList) : []).forEach((ev, vi) => {
        const behaviours = childElements(ev).map((b, bi) => ({
          checked: bool(b.getAttribute('isChecked')),
          sequence: !/^emParallel$/i.test(b.getAttribute('execMode') ?? ''),
          targets: childElements(b).map((t, ti) => ({
            targetId: t.getAttribute('targetID') ?? '',
            checked: bool(t.getAttribute('isChecked')),
            autoRecovery: bool(t.getAttribute('isAutoRecovery')),
            sequence: !/^emParallel$/i.test(t.getAttribute('execMode') ?? ''),
            shouldRecovery: false,
            commands: childElements(t).map((c, ci) => readCommand(c, [comId, ei, vi, bi === 0 ? ti : `${bi}.${ti}`, ci].join('/'))),
          })),
        }));
        if (behaviours.length > 0) {
          events.push({ type: ev.getAttribute('eventType') || 'atClick', checked: bool(ev.getAttribute('isChecked')), behaviours });
        }
      });
      result.push({ area: parseRect(firstChild(entry, 'area')?.getAttribute('coords') ?? null), events });
    } catch {
      // A value that does not parse as its kind drops its entry.
    }
  });
  return result;
}

function readCommand(c: Element, key: string): Command {
  const params = new Map<string, string>();
  for (const p of childElements(c)) {
    const name = p.getAttribute('name') ?? '';
    const value = p.getAttribute('value');
    const kind = num(p.getAttribute('varType'), 0);
    if (kind === 3 || kind === 20 || kind === 4) {
      if (value === null || value.trim() === '' || !Number.isFinite(Number(value))) throw new Error('bad number');
    } else if (kind === 11) {
      if (value === null || !(/^(true|false)$/i.test(value) || Number.isFinite(Number(value)))) throw new Error('bad flag');
    }
    if (!params.has(name)) params.set(name, value ?? '');
  }
  return { name: c.getAttribute('name') ?? '', checked: bool(c.getAttribute('isChecked')), params, key, recovery: new Map(), usedDelay: 0 };
}

export function paramNum(c: Command, name: string, fallback: number): number {
  const v = c.params.get(name);
  if (v === undefined) return fallback;
  if (/^true$/i.test(v)) return 1;
  if (/^false$/i.test(v)) return 0;
  return num(v, fallback);
}

export function paramBool(c: Command, name: string, fallback: boolean): boolean {
  const v = c.params.get(name);
  return v === undefined ? fallback : bool(v);
}

export function readPage(id: string, doc: Document): Page {
  const root = doc.documentElement;
  const controls = new Map<string, Control>();
  const order: string[] = [];
  const walk = (list: Element | null, parent: string): string[] => {
    if (!list) return [];
    const ids: string[] = [];
    for (const e of childElements(list, 'control')) {
      const cid = e.getAttribute('controlID') ?? '';
      const props = firstChild(e, 'controlProperties');
      const basic = firstChild(props, 'basic');
      const links = firstChild(props, 'links');
      const c: Control = {
        id: cid,
        type: e.getAttribute('controlTypeID') ?? '',
        parent,
        children: [],
        x: num(e.getAttribute('x'), 0), y: num(e.getAttribute('y'), 0),
        w: num(e.getAttribute('w'), 0), h: num(e.getAttribute('h'), 0),
        shown: e.getAttribute('isShow') === null ? true : bool(e.getAttribute('isShow')),
        opacity: num(basic?.getAttribute('opacity') ?? null, 1),
        isComment: bool(basic?.getAttribute('isCommentCom') ?? null),
        remark: urlDecode(firstChild(props, 'remarkText')?.textContent ?? ''),
        externalUrl: urlDecode(firstChild(props, 'externalURL')?.textContent ?? ''),
        linkEvent: links?.getAttribute('eventType') ?? 'AtClick',
        linkCount: links ? childElements(links).length : 0,
        animate: links?.getAttribute('animate') ?? 'AmNone',
        animateDuration: num(links?.getAttribute('animateDuration') ?? null, 500),
        animateDelay: num(links?.getAttribute('animateAutoDelay') ?? null, 0),
        links: links ? childElements(links).map((l) => ({
          target: l.getAttribute('targetPageID') ?? '',
          area: parseRect(firstChild(l, 'area')?.getAttribute('coords') ?? null),
          title: urlDecode(l.getAttribute('title') ?? ''),
          type: l.getAttribute('linkType') ?? 'ltPageLink',
        })).filter((l) => /^ltPageLink$/i.test(l.type)) : [],
        entries: readEntries(firstChild(props, 'interactiveData'), cid),
      };
      if (cid && !controls.has(cid)) {
        controls.set(cid, c);
        order.push(cid);
      }
      ids.push(cid);
      c.children = walk(firstChild(props, 'groupChildrenDescriptors'), cid);
    }
    return ids;
  };
  walk(firstChild(root, 'controls'), '');
  return { id, orientation: root.getAttribute('screenOrientation') ?? '', controls, order };
}

/** A link is played when it names a target and has an area (a back link included). */
export function isValidLink(l: Link): boolean {
  return l.target !== '' && !isEmptyRect(l.area);
}

export function isValidEntry(e: InteractionEntry): boolean {
  return e.events.length > 0 && !isEmptyRect(e.area);
}
