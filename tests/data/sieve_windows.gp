\\ Expected values of tests/sieve_wheel_test.cpp and of the wheel-window
\\ cases of tests/sieve_generate_test.cpp, by PARI/GP 2.15:
\\   gp -q tests/data/sieve_windows.gp
\\ Byte b of the wheel sieve holds the numbers 30b .. 30b + 29.
default(primelimit, 2^24);

\\ Primes in bytes [first, first + bytes): the last 40000 bytes below 2^32
\\ (143165577 = ceil(2^32 / 30)) and 65553 bytes from 33333333 on.
count(first, bytes) = primepi(min(30 * (first + bytes) - 1, 2^32)) - primepi(30 * first - 1);
print("last 40000 bytes: ", count(143165577 - 40000, 40000));
print("from byte 33333333: ", count(33333333, 2 * 32768 + 17));

\\ Window ends of the table builder: 512 KiB windows (15728640 numbers) and
\\ windows of 64000 bytes (1920000 numbers) when the array holds 64000.
{
  foreach([15728640, 1920000, 3840000], b,
    print(b, ": primepi(b) = ", primepi(b), ", precprime(b - 1) = ", precprime(b - 1),
          ", nextprime(b) = ", nextprime(b), ", prime(primepi(b) + 1) = ", prime(primepi(b) + 1)));
}
