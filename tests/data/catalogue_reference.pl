#!/usr/bin/perl
# tests/data/catalogue_reference.pl - expected verdicts of the catalogue's
# tests (include/primality.h, "the catalogue of published tests") from
# Math::Prime::Util (Debian libmath-prime-util-perl, with its GMP back end),
# a reference only: the tests read the files this writes, never perl.
#
#   perl tests/data/catalogue_reference.pl lists 1000000 > tests/data/catalogue_pseudoprimes.txt
#       every odd composite N < the limit that passes each test, "key N";
#   perl tests/data/catalogue_reference.pl counts 10000000 [key ...]
#       the number of odd composites below the limit that pass each test;
#   perl tests/data/catalogue_reference.pl range FROM TO [key ...]
#       the same for the odd N in [FROM, TO) (catalogue_counts.py);
#   perl tests/data/catalogue_reference.pl big > tests/data/catalogue_big.txt
#       random and constructed N up to 4096 bits with every test's verdict.
#
# The Lucas-V test and the strengthened Baillie-PSW test of Baillie, Fiori
# and Wagstaff are not in the module: their Method A* parameters and
# conditions are written out below over the module's lucas_sequence,
# kronecker and is_strong_pseudoprime.  The module's
# is_extra_strong_lucas_pseudoprime rejects the prime 5 (its parameter
# search stops at D = 5, which 5 divides, where the definition moves on to
# P = 4); this touches no composite, and only composites are listed.
use strict;
use warnings;
use Math::Prime::Util qw/:all/;
use Math::BigInt try => 'GMP';

my @KEYS = qw/fermat2 fermat3 euler2 euler3 mr2 mr3 es aes frobenius perrin lsv bfw/;

# Method A*: Selfridge's D (5, -7, 9, ...; (D/N) = -1), P = 1,
# Q = (1 - D)/4, except P = Q = 5 for Q = -1.  () for a square N or a D
# sharing a proper factor with N (then N is composite).
sub astar {
  my $n = shift;
  return () if is_square($n);
  for (my ($ad, $sg) = (5, 1); ; $ad += 2, $sg = -$sg) {
    my $g = gcd($n, $ad);
    return () if $g > 1 && $g < $n;
    my $d = $sg * $ad;
    if (kronecker($d, $n) == -1) {
      my $q = (1 - $d) / 4;
      return $q == -1 ? (5, 5) : (1, $q);
    }
  }
}

# For Method A*'s (P, Q), N + 1 = d 2^s: (U_d = 0 or V_{d 2^r} = 0 for some
# 0 <= r < s, V_{N+1} = 2Q, Q^((N+1)/2) = Q (Q/N)), all mod N.
sub astar_terms {
  my ($n, $p, $q) = @_;
  my $m = Math::BigInt->new("$n") + 1;
  my $s = 0;
  while ($m->is_even) { $m->bdiv(2); $s++ }
  my ($u, $v) = lucas_sequence($n, $p, $q, "$m");
  my $strong = ($u == 0 || $v == 0);
  for my $r (1 .. $s - 1) {
    my (undef, $vr) = lucas_sequence($n, $p, $q, "" . ($m * Math::BigInt->new(2)**$r));
    $strong = 1 if $vr == 0;
  }
  my $n1 = Math::BigInt->new("$n") + 1;
  my (undef, $vn) = lucas_sequence($n, $p, $q, "$n1");
  my $nb = Math::BigInt->new("$n");
  my $bv = Math::BigInt->new("$vn") == (Math::BigInt->new(2 * $q) % $nb);
  my $half = $n1 / 2;
  my $e = powmod($q, "$half", $n);
  my $bq = Math::BigInt->new("$e") == (Math::BigInt->new($q * kronecker($q, $n)) % $nb);
  return ($strong, $bv, $bq);
}

# The verdicts of every key for the odd N >= 3, as 0 and 1.
sub verdicts {
  my $n = shift;
  my ($lsv, $bfw) = (0, 0);
  my @pq = astar($n);
  if (@pq) {
    my ($strong, $bv, $bq) = astar_terms($n, @pq);
    $lsv = $bv ? 1 : 0;
    $bfw = (is_strong_pseudoprime($n, 2) && $strong && $bv && $bq) ? 1 : 0;
  }
  # The strengthened test divides by the primes to 1000 first.
  my $nb = Math::BigInt->new("$n");
  for my $p (@{primes(1000)}) {
    if ($nb->copy->bmod($p)->is_zero) { $bfw = $nb == $p ? 1 : 0; last }
  }
  my %v = (
    fermat2 => is_pseudoprime($n, 2), fermat3 => is_pseudoprime($n, 3),
    euler2 => is_euler_pseudoprime($n, 2), euler3 => is_euler_pseudoprime($n, 3),
    mr2 => is_strong_pseudoprime($n, 2), mr3 => is_strong_pseudoprime($n, 3),
    es => is_extra_strong_lucas_pseudoprime($n),
    aes => is_almost_extra_strong_lucas_pseudoprime($n, 1),
    frobenius => is_frobenius_pseudoprime($n, 1, -1),
    perrin => is_perrin_pseudoprime($n, 0), lsv => $lsv, bfw => $bfw);
  return map { $v{$_} ? 1 : 0 } @KEYS;
}

my $mode = shift @ARGV // '';
if ($mode eq 'lists') {
  my $limit = shift @ARGV;
  my %list = map { $_ => [] } @KEYS;
  for (my $n = 9; $n < $limit; $n += 2) {
    next if is_prime($n);
    my @v = verdicts($n);
    for my $i (0 .. $#KEYS) { push @{$list{$KEYS[$i]}}, $n if $v[$i] }
  }
  print "# The odd composites N < $limit that pass each catalogue test, as \"key N\".\n";
  print "# Written by tests/data/catalogue_reference.pl lists $limit (Math::Prime::Util).\n";
  for my $k (@KEYS) { print "$k $_\n" for @{$list{$k}} }
} elsif ($mode eq 'counts' || $mode eq 'range') {
  my $from = $mode eq 'range' ? shift @ARGV : 9;
  my $limit = shift @ARGV;
  $from = 9 if $from < 9;
  $from++ if $from % 2 == 0;
  my @keys = @ARGV ? @ARGV : @KEYS;
  my %fn = (
    fermat2 => sub { is_pseudoprime($_[0], 2) }, fermat3 => sub { is_pseudoprime($_[0], 3) },
    euler2 => sub { is_euler_pseudoprime($_[0], 2) }, euler3 => sub { is_euler_pseudoprime($_[0], 3) },
    mr2 => sub { is_strong_pseudoprime($_[0], 2) }, mr3 => sub { is_strong_pseudoprime($_[0], 3) },
    es => sub { is_extra_strong_lucas_pseudoprime($_[0]) },
    aes => sub { is_almost_extra_strong_lucas_pseudoprime($_[0], 1) },
    frobenius => sub { is_frobenius_pseudoprime($_[0], 1, -1) },
    perrin => sub { is_perrin_pseudoprime($_[0], 0) },
    lsv => sub { my @pq = astar($_[0]); @pq && (astar_terms($_[0], @pq))[1] });
  for my $k (@keys) {
    my $f = $fn{$k};
    my $c = 0;
    for (my $n = $from; $n < $limit; $n += 2) { $c++ if $f->($n) && !is_prime($n) }
    print $mode eq 'range' ? "$k $from $limit $c\n" : "$k $limit $c\n";
  }
} elsif ($mode eq 'big') {
  srand(20270102);
  csrand(20270102);
  print "# bits kind N, then the verdicts of: @KEYS\n";
  print "# Written by tests/data/catalogue_reference.pl big (Math::Prime::Util).\n";
  my @rows;
  for my $bits (40, 64, 65, 100, 128, 200, 256, 512, 1024, 2048, 4096) {
    my $p = random_nbit_prime($bits);
    push @rows, [$bits, 'prime', $p];
    push @rows, [$bits, 'odd', Math::BigInt->new(random_nbit_prime($bits)) + 2 * (1 + urandomm(1000))];
    my $h = int(($bits + 1) / 2);
    my $q = random_nbit_prime($h);
    push @rows, [$bits, 'square', Math::BigInt->new($q) ** 2];
    # p q for random primes; up to 1024 bits p (2p - 1) with both prime,
    # and up to 200 bits a Carmichael number (6k+1)(12k+1)(18k+1), which
    # every Fermat test to a base prime to it passes (the searches for
    # larger ones take too long).
    push @rows, [$bits, 'pq', Math::BigInt->new(random_nbit_prime($h)) * random_nbit_prime($bits - $h)];
    if ($bits <= 1024) {
      my $a = Math::BigInt->new(random_nbit_prime($h));
      $a = Math::BigInt->new(next_prime("$a")) until is_prime(2 * $a - 1);
      push @rows, [$bits, 'p(2p-1)', $a * (2 * $a - 1)];
    }
    if ($bits <= 200) {
      my $k = Math::BigInt->new(urandomb(int($bits / 3) - 2)) + 1;
      $k++ until is_prime(6 * $k + 1) && is_prime(12 * $k + 1) && is_prime(18 * $k + 1);
      push @rows, [$bits, 'carmichael', (6 * $k + 1) * (12 * $k + 1) * (18 * $k + 1)];
    }
  }
  # The five Lucas-V pseudoprimes of Baillie, Fiori and Wagstaff, and
  # pseudoprimes of the other tests beyond 2^32.
  push @rows, [0, 'lucasv', $_] for qw/913 150267335403 430558874533 14760229232131 936916995253453/;
  push @rows, [0, 'psp', $_] for qw/3825123056546413051 318665857834031151167461 2152302898747 3474749660383 341550071728321 1905 286 16532714/;
  for my $r (@rows) {
    my ($bits, $kind, $n) = @$r;
    $bits = length(Math::BigInt->new("$n")->as_bin) - 2 if $bits == 0;
    # An even N fails every definition but the Fermat and Perrin ones.
    my @v = Math::BigInt->new("$n")->is_odd ? verdicts("$n")
          : map { $_ eq 'fermat2' ? (is_pseudoprime($n, 2) ? 1 : 0)
                : $_ eq 'fermat3' ? (is_pseudoprime($n, 3) ? 1 : 0)
                : $_ eq 'perrin' ? (is_perrin_pseudoprime($n, 0) ? 1 : 0) : 0 } @KEYS;
    print "$bits $kind $n @v\n";
  }
} else {
  die "usage: $0 lists LIMIT | counts LIMIT [key ...] | range FROM TO [key ...] | big\n";
}
