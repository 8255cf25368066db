#!/usr/bin/python3
"""accuracy.py - the accuracy figures of README.md, docs/numerics.md and
docs/analytic.md, measured against mpmath.

The library's values come from the probe scripts/accuracy_probe.cpp (built
by CMake as accuracy_probe), which prints them as exact hexadecimal texts.
The points are fixed ones (grids, powers of ten, the ends of the range)
and random ones from a seed (uniform in log x: 4,000 for R up to the
largest long double, 3,000 for li and the Hardy-Littlewood estimates from
2 to 10^9, 20,000 for exp on [-2, 2]), so a run with the same seed
measures the same values, and a figure stated at fixed points alone is not
mistaken for a bound between them.  The references are mpmath's at 40 digits (60 for
the Hardy-Littlewood integrals, which are differences of larger terms),
evaluated at the exact long double arguments.

Each figure sits in a block of its page between the lines
"<!-- accuracy:NAME -->" and "<!-- /accuracy:NAME -->", which this script
writes.

  scripts/accuracy.py --probe build/tests/accuracy_probe --write   # update
  scripts/accuracy.py --probe build/tests/accuracy_probe --check   # compare

--check (what ctest runs) fails when a page's block differs from what the
measurement gives, printing both; a figure differs when it is off by more
than 25 % and more than 2^-61 (TOLERANCE, NOISE below), which another
version of mpmath or of the compiler does not reach.  The pages name the
maker of the processor they were measured on: the x87 unit's fyl2x and
f2xm1 round differently on AMD's and Intel's, which moves the figures by
up to a factor of 3 and the points where they are worst, so on the other
maker's processor --check compares each error and count within a factor
of 4 (FOREIGN) and not the points.  The random points
come from --seed (default 20, the pages' figures), printed with each run;
each figure is the worst over its fixed and random points, and where.
"""
import argparse
import os
import random
import re
import string
import subprocess
import sys

import mpmath
from mpmath import mpf

mpmath.mp.dps = 40
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LDBL_MAX = mpf(2 ** 64 - 1) * mpf(2) ** (16384 - 64)


def ld(v):
    """v rounded to the nearest long double (64-bit significand)."""
    with mpmath.workprec(64):
        return +mpf(v)


def hexarg(v):
    """An exact long double as a hexadecimal floating text for strtold."""
    sign, man, exp, _ = v._mpf_
    return '%s0x%xp%d' % ('-' if sign else '', man, exp)


HEX = re.compile(r'(-?)0x([0-9a-f]+)(?:\.([0-9a-f]*))?p([+-]?\d+)$')


def parse(text):
    m = HEX.match(text)
    if not m:
        raise ValueError('probe printed %r' % text)
    frac = m.group(3) or ''
    with mpmath.workprec(80):
        v = mpmath.ldexp(mpf(int(m.group(2) + frac, 16)),
                         int(m.group(4)) - 4 * len(frac))
    return -v if m.group(1) else v


def probe(path, calls):
    """The probe's results for calls [(name, args...)], as lists of mpf."""
    text = ''.join(' '.join([c[0]] + [hexarg(a) for a in c[1:]]) + '\n'
                   for c in calls)
    out = subprocess.run([path], input=text, capture_output=True, text=True,
                         check=True).stdout.split('\n')
    return [[parse(t) for t in line.split()] for line in out[:len(calls)]]


def ulps(got, true):
    """|got - true| in units of the last place of true (64-bit)."""
    _, e = mpmath.frexp(true)
    return abs(got - true) / mpf(2) ** (max(e, -16381) - 64)


def rel(got, true):
    return abs(got - true) / abs(true)


def worst(pairs):
    """(largest error, its argument) over [(error, x)]."""
    return max(pairs, key=lambda p: p[0])


def g3(x):
    return mpmath.nstr(x, 6)


def u2(e):
    return '%.2f' % float(e)


def r1(e):
    """A relative error as 6.5e-6."""
    return re.sub(r'e([+-])0*(\d)', r'e\1\2', '%.1e' % float(e)).replace('e+', 'e')


def at(s):
    """A point given as a decimal text, as the pages write it: 10^k."""
    m = re.match(r'1e(\d+)$', s)
    return '10^' + m.group(1) if m else s


def hl_true(x, consts):
    """li(x) and the true Hardy-Littlewood integrals times the library's
    constants: Ik = integral from 2 to x of dt / (ln t)^k by integration by
    parts from li, at 60 digits."""
    with mpmath.workdps(60):
        l2 = mpmath.log(2)
        L = mpmath.log(x)
        li = mpmath.li(x)
        i2 = li - x / L - mpmath.li(2) + 2 / l2
        i3 = (i2 - x / L ** 2 + 2 / l2 ** 2) / 2
        i4 = (i3 - x / L ** 3 + 2 / l2 ** 3) / 3
        return (li, consts[0] * i2, consts[1] * i3, consts[2] * i4)


def maker():
    """The maker of this machine's processor, as the pages name it."""
    try:
        with open('/proc/cpuinfo', encoding='ascii', errors='replace') as fh:
            for line in fh:
                if line.startswith('vendor_id'):
                    vendor = line.split(':', 1)[1].strip()
                    return {'AuthenticAMD': 'AMD', 'GenuineIntel': 'Intel'}.get(vendor, vendor)
    except OSError:
        pass
    return 'unknown'


def measure(path, seed):
    f = {}
    rng = random.Random(seed)
    f['seed'] = str(seed)
    f['maker'] = maker()

    # exp on [-2, 2]: a grid and random points.
    xs = [ld(mpf(-2) + mpf(4) * i / 2000) for i in range(2001)]
    xs += [ld(mpf(rng.uniform(-2, 2))) for _ in range(20000)]
    got = probe(path, [('expl', x) for x in xs])
    f['exp_n'] = '{:,}'.format(len(xs))
    e, x = worst([(ulps(g[0], mpmath.exp(x)), x) for g, x in zip(got, xs)])
    f['exp_small'], f['exp_small_at'] = u2(e), g3(x)
    far = [ld(100), ld(1000), ld(11356)]
    got = probe(path, [('expl', x) for x in far])
    f['exp_100'], f['exp_1000'], f['exp_11356'] = [
        '%.0f' % float(ulps(g[0], mpmath.exp(x))) for g, x in zip(got, far)]
    g = probe(path, [('powl', ld(1e6), ld(700))])[0][0]
    f['pow_1e6_700'] = '%.0f' % float(ulps(g, mpmath.power(ld(1e6), 700)))

    # Logarithms: arguments over the whole range and near 1.
    xs = []
    for i in range(6000):
        m = mpf(rng.getrandbits(63) | 1 << 63) / mpf(2) ** 63
        e = rng.randint(-16000, 16000) if i % 2 else rng.randint(-1, 0)
        xs.append(ld(mpmath.ldexp(m, e)))
    xs = [x for x in xs if x != 1]
    f['log_n'] = '{:,}'.format(len(xs))
    for name, fn in (('logl', mpmath.log), ('log10l', mpmath.log10),
                     ('log2l', lambda x: mpmath.log(x, 2))):
        got = probe(path, [(name, x) for x in xs])
        errs = [(ulps(g[0], fn(x)), x) for g, x in zip(got, xs)]
        e, _ = worst(errs)
        f[name] = u2(e)
        f[name + '_over1'] = '{:,}'.format(sum(1 for e, _ in errs if e > 1))

    # zeta: the term-limited series below 6.32, then a grid up to 64.9.
    for s in ('0.5', '1.5', '2.5', '3.5'):
        x = ld(s)
        g = probe(path, [('zeta', x)])[0][0]
        f['zeta_' + s.replace('.', '')] = r1(rel(g, mpmath.zeta(x)))
    xs = [ld(mpf('6.32') + mpf(i) / 10) for i in range(586)]
    xs = [x for x in xs if x != mpmath.floor(x)]
    got = probe(path, [('zeta', x) for x in xs])
    errs = [(ulps(g[0], mpmath.zeta(x)), x) for g, x in zip(got, xs)]
    e, x = worst(errs)
    f['zeta_n'] = '{:,}'.format(len(xs))
    f['zeta_grid'], f['zeta_grid_at'] = u2(e), g3(x)
    f['zeta_632'] = u2(errs[0][0])

    # li and R at the powers of ten 10^3 ... 10^18 (exact long doubles).
    xs = [mpf(10) ** k for k in range(3, 19)]
    got = probe(path, [('logint', x) for x in xs])
    f['li_pow10'] = r1(max(rel(g[0], mpmath.li(x)) for g, x in zip(got, xs)))
    got = probe(path, [('rpcf', x) for x in xs])
    f['r_pow10'] = r1(max(rel(g[0], mpmath.riemannr(x))
                          for g, x in zip(got, xs)))

    # li and the Hardy-Littlewood estimates from 2.5 to 10^4000.  The true
    # integrals Ik = integral from 2 to x of dt / (ln t)^k follow from li by
    # integration by parts, at 60 digits; the constants are the library's.
    labels = ('2.5', '3', '1e6', '1e9', '1e17', '1e100', '1e1000', '1e4000')
    xs = [ld(s) for s in labels]
    consts = [mpf('1.3203236316937391479'), mpf('2.8582485957192204325'),
              mpf('4.151180863237415757')]
    got = probe(path, [('logint', x) for x in xs])
    hl = [[], [], [], []]
    for g, x, label in zip(got, xs, labels):
        for j, t in enumerate(hl_true(x, consts)):
            hl[j].append((rel(g[j], t), label))
    names = ('li', 'twins', 'triplets', 'quadruplets')
    for j, name in enumerate(names):
        e, label = worst(hl[j])
        f['hl_' + name], f['hl_' + name + '_at'] = r1(e), at(label)
        f['hl_' + name + '_1e9'] = r1(max(e for e, x in hl[j][:4]))
    # Random points from 2 to 10^9, uniform in log x, and from 3 on: near 2
    # the estimates are small differences of large terms.
    xs = [ld(mpmath.power(10, mpf(rng.uniform(mpmath.log10(2), 9)))) for _ in range(3000)]
    xs = [x for x in xs if x > 2]
    got = probe(path, [('logint', x) for x in xs])
    f['hl_rand_n'] = '{:,}'.format(len(xs))
    errs = [[], [], [], []]
    for g, x in zip(got, xs):
        for j, t in enumerate(hl_true(x, consts)):
            errs[j].append((rel(g[j], t), x))
    for j, name in enumerate(names):
        e, x = worst(errs[j])
        f['hl_rand_' + name], f['hl_rand_' + name + '_at'] = r1(e), g3(x)
        e, x = worst([p for p in errs[j] if p[1] >= 3])
        f['hl_rand3_' + name], f['hl_rand3_' + name + '_at'] = r1(e), g3(x)

    # R far up, to the largest long double.
    labels = ('1e330', '1e401', '1e1000', '1e4000')
    xs = [ld(s) for s in labels] + [LDBL_MAX]
    got = probe(path, [('rpcf', x) for x in xs])
    e, label = worst([(rel(g[0], mpmath.riemannr(x)), label)
                      for g, x, label in zip(got, xs, labels + ('`LDBL_MAX`',))])
    f['r_far'], f['r_far_at'] = r1(e), at(label)
    # Random points from 2 to the largest long double, uniform in log x.
    top = float(mpmath.log10(LDBL_MAX))
    xs = [ld(mpmath.power(10, mpf(rng.uniform(0.31, top)))) for _ in range(4000)]
    xs = [x for x in xs if 2 <= x <= LDBL_MAX]
    got = probe(path, [('rpcf', x) for x in xs])
    errs = [(rel(g[0], mpmath.riemannr(x)), x) for g, x in zip(got, xs)]
    e, x = worst(errs)
    f['r_rand_n'] = '{:,}'.format(len(xs))
    f['r_rand'], f['r_rand_at'] = r1(e), g3(x)
    f['r_rand_over'] = '{:,}'.format(sum(1 for e, _ in errs if e > mpf(f['r_far'])))
    # What the 64-bit rounding of L = ln x alone would cost R at LDBL_MAX:
    # half a unit in the last place of L, as a relative error of R.
    _, e = mpmath.frexp(mpmath.log(LDBL_MAX))
    f['r_l_half_ulp'] = r1(mpf(2) ** (e - 65))
    # The terms the library's stopping rule takes (a term below 2^-67 of
    # the sum), counted in mpmath.
    for label in ('1e6', '1e100', '1e1000'):
        f['r_terms_' + label] = '{:,}'.format(gram_terms(ld(label)))
    f['r_terms_max'] = '{:,}'.format(gram_terms(LDBL_MAX))
    # The values that the convention of 0 below 2 replaces.
    f['li_15'] = mpmath.nstr(mpmath.li(ld('1.5')), 5)
    f['r_19'] = mpmath.nstr(mpmath.riemannr(ld('1.9')), 5)
    return f


def gram_terms(x):
    """The number of terms of Gram's series up to the first below 2^-67 of
    the sum."""
    L = mpmath.log(x)
    t = L
    total = t / mpmath.zeta(2)
    k = 1
    while True:
        k += 1
        t = t * L * (k - 1) / (k * k)
        u = t / mpmath.zeta(k + 1) if k <= 64 else t
        total += u
        if u < total * mpf(2) ** -67:
            return k


SOURCE = ('(Measured by `scripts/accuracy.py` against mpmath on an {maker}\n'
          'processor at fixed points and at random ones from seed {seed}; ctest\n'
          'checks that the figures here are its output, each within 25 % or\n'
          '2^-61, or within a factor of 4 on another maker\'s processor, whose\n'
          'x87 unit rounds fyl2x and f2xm1 differently.)')

BLOCKS = {
    ('docs/numerics.md', 'x87'): '''\
Accuracy, in units in the last place (ulp) of the true value:
`__EXPL` and `__POWL` round t to 64 bits before 2^t is formed, so their
error grows with |t|, up to about |t| ulps: at worst {exp_small} ulp seen
over {exp_n} points of [−2, 2], a grid of 2,001 and random ones (at x =
{exp_small_at}), {exp_100} at
`__EXPL(100)`, {exp_1000} at `__EXPL(1000)`, {exp_11356} at
`__EXPL(11356)`, {pow_1e6_700} at `__POWL(1e6, 700)`. The logarithms over
{log_n} arguments, half spread over the whole range and half in [1/2, 2):
`__LOGL` at worst {logl} ulp ({logl_over1} above 1 ulp), `__LOG10L`
{log10l} ({log10l_over1} above 1), `__LOG2L` {log2l} ({log2l_over1} above 1).
{src}''',
    ('docs/analytic.md', 'logint'): '''\
Accuracy, relative to the true values: li(10^k) for k = 3 … 18 within
{li_pow10}. Over 2.5, 3, 10^6, 10^9, 10^17, 10^100, 10^1000 and 10^4000:
li within {hl_li} (worst at {hl_li_at}), the twin estimate within
{hl_twins} (at {hl_twins_at}), the triplet estimate within {hl_triplets}
(at {hl_triplets_at}), the quadruplet estimate within {hl_quadruplets}
(at {hl_quadruplets_at}); at these points up to 10^9 the four are within
{hl_li_1e9}, {hl_twins_1e9}, {hl_triplets_1e9} and {hl_quadruplets_1e9}.
These are not bounds between the points: over {hl_rand_n} random points
from 2 to 10^9 (uniform in log x) the worst seen are {hl_rand_li} for li
(at {hl_rand_li_at}), {hl_rand_twins} for the twins (at
{hl_rand_twins_at}), {hl_rand_triplets} for the triplets (at
{hl_rand_triplets_at}) and {hl_rand_quadruplets} for the quadruplets (at
{hl_rand_quadruplets_at}): near 2 each estimate is a small difference of
large terms. From 3 on the worst seen are {hl_rand3_li} (at
{hl_rand3_li_at}), {hl_rand3_twins} (at {hl_rand3_twins_at}),
{hl_rand3_triplets} (at {hl_rand3_triplets_at}) and
{hl_rand3_quadruplets} (at {hl_rand3_quadruplets_at}). Far up, the
estimates inherit the rounding of L = ln x to 64 bits: an absolute error
in L is a relative one in the estimate. Below 2, where the results are 0
by convention, li itself is not: li(1.5) = {li_15}. {src}''',
    ('docs/analytic.md', 'zeta'): '''\
Accuracy of the series: below x ≈ 6.32 the 999-term limit, not the
tolerance, ends it, and the error is the method's: {zeta_05} relative at
0.5, {zeta_15} at 1.5, {zeta_25} at 2.5, {zeta_35} at 3.5. Over {zeta_n}
points from 6.32 to 64.92 in steps of 0.1 it is within {zeta_grid} ulp
(worst at {zeta_grid_at}; {zeta_632} ulp at 6.32). {src}''',
    ('docs/analytic.md', 'rpcf'): '''\
Accuracy, relative to the true values: R(10^k) for k = 3 … 18 within
{r_pow10}; at 10^330, 10^401, 10^1000, 10^4000 and `LDBL_MAX` within
{r_far} (worst at {r_far_at}), where L rounded to 64 bits alone would
cost up to {r_l_half_ulp}. Between them it is not a bound: over
{r_rand_n} random points from 2 to `LDBL_MAX` (uniform in log x) the
worst seen is {r_rand} (at {r_rand_at}), and {r_rand_over} of them
exceed {r_far}. The series takes {r_terms_1e6} terms at 10^6,
{r_terms_1e100} at 10^100, {r_terms_1e1000} at 10^1000 and
{r_terms_max} at `LDBL_MAX`. Below 2, where the result is 0 by
convention, R itself is positive: R(1.9) = {r_19}. {src}''',
    ('README.md', 'readme'): '''\
Accuracy of the analytic functions (80-bit long double, relative to
mpmath; [docs/analytic.md](docs/analytic.md) gives the points and
`scripts/accuracy.py` measures them, at fixed and at random points, on an
{maker} processor):
li(10^k), k = 3…18, within {li_pow10}; R(10^k) within {r_pow10}, and R
at worst {r_rand} over {r_rand_n} random points up to the largest long
double (at {r_rand_at}); the twin, triplet and quadruplet estimates at
worst {hl_rand3_twins}, {hl_rand3_triplets} and {hl_rand3_quadruplets}
over random points from 3 to 10^9, and {hl_rand_twins},
{hl_rand_triplets} and {hl_rand_quadruplets} from 2 on, where each is a
small difference of large terms ({hl_quadruplets} for the quadruplets at
{hl_quadruplets_at}). ζ(x) from
the 999-term alternating series is as accurate as that series allows:
{zeta_05} at 0.5, {zeta_15} at 1.5, {zeta_25} at 2.5, {zeta_35} at 3.5,
and within {zeta_grid} units in the last place from 6.32 on; integers
2…65 come from a correctly rounded table. li and R are 0 below 2 by this
system's convention (li(1.5) is in truth {li_15}, R(1.9) {r_19}). The
exponential and power functions follow the 80-bit unit's own sequence
(f2xm1 and fscale), whose error grows with the size of the exponent: at
worst {exp_small} units in the last place seen for |x| ≤ 2, {exp_100} at
exp(100), {exp_1000} at exp(1000) ([docs/numerics.md](docs/numerics.md)).''',
}


def blocks(figures):
    out = {}
    for key, template in BLOCKS.items():
        out[key] = template.format(src=SOURCE.format(**figures), **figures) + '\n'
    return out


# A figure on a page matches the measured one when the texts are equal, or
# both are numbers within TOLERANCE of each other, or relative errors that
# differ by less than NOISE, 2^-61: eight units in the last place of a long
# double, which another version of mpmath or of the compiler does not
# reach.  On another maker's processor than the page names (FOREIGN) the
# x87 unit's own rounding moves the figures further (li at the fixed points:
# 2.4e-19 at 2.5 on AMD's, 5.2e-19 at 3 on Intel's; 365 and 159 arguments
# where __LOG10L is above 1 ulp; the quadruplets at 10^4000: 5.5e-16 and
# 3.3e-16), and only a fault moves one by more than a factor of 4.
TOLERANCE = 0.25
NOISE = 2.0 ** -61
FOREIGN = 4.0


def number(text):
    try:
        return float(text.replace(',', ''))
    except ValueError:
        return None


def agrees(template, figures, page_text):
    """Whether page_text is the block of template with figures, each
    number within TOLERANCE (FOREIGN on another maker's processor)."""
    parts = list(string.Formatter().parse(template.replace('{src}', SOURCE) + '\n'))
    pattern = ''.join(re.escape(lit) + ('(.+?)' if name else '') for lit, name, _, _ in parts)
    m = re.fullmatch(pattern, page_text, re.S)
    if not m:
        return False
    names = [name for _, name, _, _ in parts if name]
    # A name may stand more than once in a block: every place is compared.
    seen_figures = list(zip(names, m.groups()))
    foreign = any(name == 'maker' and seen != figures['maker'] for name, seen in seen_figures)
    for name, seen in seen_figures:
        want = figures[name]
        if seen == want or name == 'maker' or (foreign and name.endswith('_at')):
            continue
        a, b = number(seen), number(want)
        if a is None or b is None:
            return False
        if foreign:
            # Counts and errors alike: a ratio, with 1 added so that a count
            # of 0 compares and an error near 10^-19 is never 0.
            a, b = abs(a) + (1 if a == int(a) else NOISE), abs(b) + (1 if b == int(b) else NOISE)
            if max(a, b) > FOREIGN * min(a, b):
                return False
        elif abs(a - b) > TOLERANCE * max(abs(a), abs(b)) and abs(a - b) > NOISE:
            return False
    return True


def marked(name):
    return re.compile(r'(<!-- accuracy:%s -->\n)(.*?)(<!-- /accuracy:%s -->)'
                      % (re.escape(name), re.escape(name)), re.S)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--probe', required=True, help='the accuracy_probe program')
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument('--check', action='store_true')
    mode.add_argument('--write', action='store_true')
    mode.add_argument('--print', action='store_true')
    ap.add_argument('--seed', type=int, default=20,
                    help='the random points\' seed (the pages state the figures of 20)')
    args = ap.parse_args()

    print('accuracy.py: random points from seed %d' % args.seed)
    figures = measure(args.probe, args.seed)
    text = blocks(figures)
    if args.print:
        for (page, name), body in text.items():
            print('%s [%s]\n%s\n' % (page, name, body))
        return 0
    failed = 0
    for page in sorted({p for p, _ in text}):
        path = os.path.join(ROOT, page)
        with open(path, encoding='utf-8') as fh:
            content = fh.read()
        for (p, name), body in text.items():
            if p != page:
                continue
            m = marked(name).search(content)
            if not m:
                print('%s: no block <!-- accuracy:%s -->' % (page, name))
                failed = 1
                continue
            if m.group(2) == body:
                continue
            if args.check and agrees(BLOCKS[(p, name)], figures, m.group(2)):
                continue
            if args.write:
                content = content[:m.start(2)] + body + content[m.end(2):]
            else:
                print('%s [%s] says:\n%s\n\nmeasured:\n%s\n'
                      % (page, name, m.group(2), body))
                failed = 1
        if args.write:
            with open(path, 'w', encoding='utf-8') as fh:
                fh.write(content)
    if args.check and not failed:
        print('accuracy figures: README.md and docs/ agree with the measurement')
    return failed


if __name__ == '__main__':
    sys.exit(main())
