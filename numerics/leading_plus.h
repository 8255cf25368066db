// numerics/leading_plus.h - hiding a leading "+" from GMP's readers.
//
// GMP's mpz_set_str and mpf_set_str refuse a leading plus sign.  Before a
// text goes to one of them, its first graphic character, if it is "+", is
// blanked for the duration of the call and put back afterwards.
#ifndef QUORVEL_NUMERICS_LEADING_PLUS_H
#define QUORVEL_NUMERICS_LEADING_PLUS_H

// Blanks the text's first graphic character when it is "+"; returns where
// it was blanked, or null when nothing was changed.
char* pchHideLeadingPlus(char* szText);

// Puts the "+" back where pchHideLeadingPlus blanked it (null: nothing).
void vRestoreLeadingPlus(char* pchBlanked);

#endif
