// The run time's easing curves (Qt's InCirc … OutBounce with Qt's default
// amplitude, period and overshoot), so a move ends and passes where the
// program's preview has it.

export const enum Interpolation { None = 0, Linear = 1, Accelerative = 2, Back = 3, Elastic = 4, Bounce = 5 }

const BACK_OVERSHOOT = 1.70158;
const ELASTIC_PERIOD = 0.3;

function inCirc(t: number): number { return -(Math.sqrt(1 - t * t) - 1); }
function outCirc(t: number): number { t -= 1; return Math.sqrt(1 - t * t); }
function inBack(t: number): number { const s = BACK_OVERSHOOT; return t * t * ((s + 1) * t - s); }
function outBack(t: number): number { const s = BACK_OVERSHOOT; t -= 1; return t * t * ((s + 1) * t + s) + 1; }

function inElastic(t: number): number {
  if (t === 0 || t === 1) return t;
  const s = ELASTIC_PERIOD / 4;
  t -= 1;
  return -(Math.pow(2, 10 * t) * Math.sin((t - s) * (2 * Math.PI) / ELASTIC_PERIOD));
}

function outElastic(t: number): number {
  if (t === 0 || t === 1) return t;
  const s = ELASTIC_PERIOD / 4;
  return Math.pow(2, -10 * t) * Math.sin((t - s) * (2 * Math.PI) / ELASTIC_PERIOD) + 1;
}

function outBounce(t: number): number {
  if (t === 1) return 1;
  if (t < 4 / 11) return 7.5625 * t * t;
  if (t < 8 / 11) { t -= 6 / 11; return 7.5625 * t * t + 0.75; }
  if (t < 10 / 11) { t -= 9 / 11; return 7.5625 * t * t + 0.9375; }
  t -= 21 / 22;
  return 7.5625 * t * t + 0.984375;
}

function inBounce(t: number): number { return 1 - outBounce(1 - t); }

export type Curve = (t: number) => number;

/** The curve of an interpolation kind; "out" eases the end instead of the start. */
export function curveOf(kind: number, out: boolean): Curve {
  switch (kind) {
    case Interpolation.Accelerative: return out ? outCirc : inCirc;
    case Interpolation.Back: return out ? outBack : inBack;
    case Interpolation.Elastic: return out ? outElastic : inElastic;
    case Interpolation.Bounce: return out ? outBounce : inBounce;
    default: return (t) => t;
  }
}

/** The value at a progress of a run, as the run time interpolates it: an
 *  auto-reversing run goes to the end in its first half and back in its second. */
export function valueAt(progress: number, curve: Curve, from: number, to: number, autoReverse: boolean): number {
  let p = curve(progress);
  let a = from, b = to;
  if (autoReverse) {
    if (p <= 0.5) {
      p = p / 0.5;
    } else {
      a = to; b = from;
      p = (p - 0.5) / 0.5;
    }
  }
  return a + (b - a) * p;
}
