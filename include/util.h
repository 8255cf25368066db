// util.h - system and text utilities: the elapsed-time clock, a pause, a
// flush of every stream, file helpers and string helpers.
#ifndef QUORVEL_UTIL_H
#define QUORVEL_UTIL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Seconds from an arbitrary origin; only differences mean anything.
double lfSeconds2();
// Busy-waits until at least lfSeconds seconds have passed on that clock.
void __vSleep(double lfSeconds);
// Flushes every open output stream.
void vFlush();

// Fatal errors.
//
// A library function that meets a condition it cannot handle builds one
// message (it begins with "\n ERROR" and names the function) and passes it
// to the fatal handler.  The default handler (also in force after
// pfnSetFatalHandler(nullptr)) flushes standard output, writes the message
// to standard error and ends the process with exit(1).  A replacement may
// leave only by throwing an exception or by longjmp; if it returns, the
// default runs.  The message's storage lives only for the call: copy it.
// Leaving this way may leak the GMP integers the failing call had in use.
typedef void (*QvFatalHandler)(const char* szMessage);
// Installs pfnHandler (null: the default) for every thread; returns the
// handler that was in force (null for the default).  Thread-safe.
QvFatalHandler pfnSetFatalHandler(QvFatalHandler pfnHandler);
// Installs GMP memory functions (mp_set_memory_functions) under which an
// allocation that fails is a fatal error of the library, "\n ERROR: Cannot
// allocate N bytes for a GMP number (out of memory).\n" (or "Cannot enlarge
// a GMP number from N to M bytes"), instead of GMP's message and SIGABRT.
// Blocks come from malloc as with GMP's defaults, so it may be called while
// GMP numbers exist; call it before other threads use GMP (GMP's memory
// functions are process-wide and unsynchronised).
void vSetGmpAllocators();

// File helpers.
//
// Opens szName with fopen(szName, szMode) into *pfp; returns 1 when a file
// was opened, 0 otherwise (*pfp null).  For the reading modes "r", "rb" and
// "rt" a name that does not open as given is tried as its bare name (what
// follows the last '/') in the current directory and then in each directory
// of PATH (entries separated by ':'); any other mode tries only the name as
// given, so the environment never chooses where a file is written.  For
// reading only a regular file counts as opened (a directory, a FIFO or a
// device is passed over).  When szFound is not null it receives the path
// opened, or the empty text when nothing was opened, except that the bare
// name stays there when PATH is not set.  Nothing else is written there, so
// it needs PATH_MAX (4096) bytes, or strlen(szName) + 1 if that is more.
int __iXOpen(FILE** pfp, char* szFound, const char* szName, const char* szMode);
// As __iXOpen, for a szFound of nFound bytes, never written past them: a
// candidate whose path does not fit in nFound - 1 characters is passed over
// (so nothing opens when nFound is 0), and the bare name is left only when
// it fits.
int __iXOpenN(FILE** pfp, char* szFound, std::size_t nFound, const char* szName,
              const char* szMode);
// Size in bytes of the regular file szPath; -1 when it cannot be examined,
// is not a regular file or is 2^31 bytes or more.
int32_t __lFile(const char* szPath);
// As __lFile, and -1 unless the owner-read permission bit is set.
int32_t __lRFile(const char* szPath);
// As __lFile, and -1 unless the owner-read and owner-write bits are set.
int32_t __lRWFile(const char* szPath);

// String helpers: in-place edits of NUL-terminated byte strings.  A byte is
// white space unless isgraph accepts it (taken as unsigned, current locale).
//
// Removes trailing white space; returns szText.
char* szTrimTWS(char* szText);
// Removes leading white space, moving the rest to the start; returns szText.
char* szTrimLWS(char* szText);
// Removes white space at both ends; returns szText.
char* szTrimMWS(char* szText);
// Folds every byte before the terminator to lower (upper) case with
// tolower (toupper); returns szText, a null szText untouched.
char* __strlwr(char* szText);
char* __strupr(char* szText);
// 1 when x > 0, 0 when x is either zero, -1 when x < 0 or not a number.
int iSignum(long double x);

#endif
