#!/usr/bin/perl
# The base-2 Fermat pseudoprimes in [START, LIMIT) (default [3, 10^9)), one a
# line, by
# Math::Prime::Util (libmath-prime-util-perl) as the reference: every odd
# composite n with 2^(n-1) = 1 (mod n).  Below 10^10 there are 14884 (OEIS
# A055550); the fixture tests/data/candidates/psp2_below_1e10.txt is this
# output over [3, 10^10), run as six processes on the sixths of the range
# (an hour of one core otherwise) and concatenated in order after two
# comment lines:
#   for i in 0 1 2 3 4 5; do
#     perl tests/data/gen_fermat2_psp.pl $(((i+1)*10**10/6)) $((i ? i*10**10/6 : 3)) > part.$i &
#   done; wait
use strict;
use warnings;
use Math::Prime::Util qw(is_pseudoprime is_prime);
my $limit = shift // 1000000000;
my $start = shift // 3;   # an odd start, to share the range among processes
for (my $n = $start | 1; $n < $limit; $n += 2) {
  print "$n\n" if is_pseudoprime($n, 2) && !is_prime($n);
}
