#!/usr/bin/perl
# Expected tallies of the survey's catalogue tests: for each X given, the odd
# composites in [3, X] that pass each test, by Math::Prime::Util (Debian's
# libmath-prime-util-perl), used as a reference only.
#
#   perl tests/data/driver_catalogue_counts.pl 10000000 100000000
#
# The keys are those of quorvel --tests.  MPU's almost extra strong, extra
# strong, Frobenius (P = 1, Q = -1: x^2 - x - 1) and Perrin (unrestricted)
# tests follow the definitions the catalogue cites; the Baillie-PSW forms
# are MPU's strong base-2 test with its Lucas-Selfridge tests.  lsv and bfw
# are not here: below 10^15 the only Lucas-V pseudoprimes are 913,
# 150267335403, 430558874533, 14760229232131 and 936916995253453, and no
# composite passes the strengthened test (Baillie, Fiori and Wagstaff 2021).
use strict;
use warnings;
use Math::Prime::Util qw(is_prime is_pseudoprime is_strong_pseudoprime
  is_euler_pseudoprime is_lucas_pseudoprime is_strong_lucas_pseudoprime
  is_extra_strong_lucas_pseudoprime is_almost_extra_strong_lucas_pseudoprime
  is_frobenius_pseudoprime is_perrin_pseudoprime);

my @tests = (
  [fermat2 => sub { is_pseudoprime($_[0], 2) }],
  [fermat3 => sub { is_pseudoprime($_[0], 3) }],
  [mr2 => sub { is_strong_pseudoprime($_[0], 2) }],
  [mr3 => sub { is_strong_pseudoprime($_[0], 3) }],
  [euler2 => sub { is_euler_pseudoprime($_[0], 2) }],
  [euler3 => sub { is_euler_pseudoprime($_[0], 3) }],
  [ls => sub { is_lucas_pseudoprime($_[0]) }],
  [sls => sub { is_strong_lucas_pseudoprime($_[0]) }],
  [es => sub { is_extra_strong_lucas_pseudoprime($_[0]) }],
  [aes => sub { is_almost_extra_strong_lucas_pseudoprime($_[0]) }],
  [frobenius => sub { is_frobenius_pseudoprime($_[0], 1, -1) }],
  [perrin => sub { is_perrin_pseudoprime($_[0]) }],
  [bpsw => sub { is_strong_pseudoprime($_[0], 2) && is_lucas_pseudoprime($_[0]) }],
  [sbpsw => sub { is_strong_pseudoprime($_[0], 2) && is_strong_lucas_pseudoprime($_[0]) }],
);
my @limits = sort { $a <=> $b } @ARGV;
my %count = map { $_->[0] => 0 } @tests;
my $n = 3;
for my $x (@limits) {
  for (; $n <= $x; $n += 2) {
    next if is_prime($n);
    for my $t (@tests) { $count{$t->[0]}++ if $t->[1]->($n) }
  }
  print join(" ", $x, map { "$_->[0]=$count{$_->[0]}" } @tests), "\n";
}
