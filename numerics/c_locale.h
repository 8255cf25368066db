// numerics/c_locale.h - the C locale for every text the numerics write or
// read.
//
// GMP's float reader and formatter take the decimal point from the current
// locale, its integer reader skips what the locale calls blanks, and the C
// runtime's readers do both: under a host's setlocale(LC_ALL, "de_DE.UTF-8")
// "1.5" would read as 1 and 1.5 would print as "1,5".  The numerics read
// with the C runtime's *_l readers in the C locale, and put the calling
// thread in the C locale (uselocale) for the length of each GMP call, so
// their texts are the same under any locale of the host.
#ifndef QUORVEL_NUMERICS_C_LOCALE_H
#define QUORVEL_NUMERICS_C_LOCALE_H

#include <locale.h>

namespace quorvel {

// The C locale, made on first use and kept for the life of the process.
locale_t locC();

// A character that is graphic in the C locale: printable ASCII but the blank.
inline bool bGraphicC(char ch) { return ch > ' ' && ch < 0x7F; }

// A decimal digit (no locale has other digits for isdigit, but the test
// itself then needs no locale).
inline bool bDigitC(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace quorvel

#endif
