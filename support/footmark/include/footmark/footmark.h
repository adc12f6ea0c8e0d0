/* Timestamped trace lines to standard output and an optional trace file. */
#ifndef FOOTMARK_FOOTMARK_H
#define FOOTMARK_FOOTMARK_H

#ifdef __cplusplus
#include <string>
extern "C" {
#endif

unsigned int footmark_libversion(void);
/* Opens the trace file. Low 16 bits of mode == 1: only an existing file;
   high 16 bits == 1: empty it, otherwise append. A null path changes nothing. */
void footmark_init(const char* path, unsigned int mode);
/* One trace line to standard output. */
void cfootmark(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* One trace line to standard output and to the trace file when one is open. */
void cffootmark(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* One trace line to the trace file when one is open. */
void ffootmark(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}

/* The local date and time as the trace lines begin: "YYYY-MM-DD\tHH:MM:SS". */
std::string GetDateTimeString();
#endif

#endif
