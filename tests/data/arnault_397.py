# Arnault's 397-digit strong pseudoprime N = p (313 (p - 1) + 1) (353 (p - 1) + 1),
# checked with python3-gmpy2: the three factors prime, N a strong probable
# prime to every prime base below 307, not a (strong) Lucas-Selfridge
# probable prime.  Run: /usr/bin/python3 tests/data/arnault_397.py
import gmpy2

p = gmpy2.mpz("29674495668685510550154174642905332730771991799853043350995075531276838753171770199594238596428121188033664754218345562493168782883")
q, r = 313 * (p - 1) + 1, 353 * (p - 1) + 1
n = p * q * r
assert all(gmpy2.is_prime(x) for x in (p, q, r))
assert all(gmpy2.is_strong_prp(n, b) for b in range(2, 307) if gmpy2.is_prime(b))
print(len(str(n)), n)
print("fermat2", int(gmpy2.is_fermat_prp(n, 2)), "ls", int(gmpy2.is_selfridge_prp(n)),
      "sls", int(gmpy2.is_strong_selfridge_prp(n)))
