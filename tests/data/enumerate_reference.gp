\\ enumerate_reference.gp - reference values for tests/enumerate_*_test.cpp,
\\ computed by PARI/GP:  gp -q tests/data/enumerate_reference.gp
\\ The order of 2 modulo primes near the limits of the order blocks.
{
  my(v = [precprime(2^17), nextprime(2^17), precprime(2^32), nextprime(2^32), precprime(2^34), 1093, 3511, 8191, 131071]);
  for (i = 1, #v, print("order ", v[i], " ", znorder(Mod(2, v[i]))));
}
\\ Base-2 Fermat pseudoprimes below 2^k, k = 10..26 (odd composite n with
\\ 2^(n-1) = 1 mod n), counted by brute force.
{
  my(c = 0, k = 10);
  forstep(n = 3, 2^26, 2,
    if (n >= 2^k, print("binade ", k, " ", c); k++);
    if (Mod(2, n)^(n-1) == 1 && !isprime(n), c++));
  print("binade ", k, " ", c);
}
\\ A Chernick Carmichael number (6k+1)(12k+1)(18k+1) above 2^64, for a window
\\ of the slow test.
{
  my(k = ceil((2^64 / 1296)^(1/3)));
  while (!(isprime(6*k+1) && isprime(12*k+1) && isprime(18*k+1)), k++);
  my(n = (6*k+1)*(12*k+1)*(18*k+1));
  print("chernick ", k, " ", n, " ", Mod(2, n)^(n-1) == 1);
}
