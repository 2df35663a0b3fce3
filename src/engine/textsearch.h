#pragma once
// Low-level text kernels of the engine: searching UTF-16 text, finding line breaks and
// case folding in place. They carry every rule and line-ending pass, so they work on raw
// code units and use SSE2 where the machine has it.

#include <QtGlobal>

namespace TextSearch {

// Index of the first occurrence of needle[0..m) in hay[from..n), or -1. m >= 1.
qsizetype find(const char16_t* hay, qsizetype n, const char16_t* needle, qsizetype m, qsizetype from = 0);

// Index of the first CR or LF in p[from..n), or n.
qsizetype findLineBreak(const char16_t* p, qsizetype n, qsizetype from = 0);
// Index of the last CR or LF in p[0..to), or -1.
qsizetype findLastLineBreak(const char16_t* p, qsizetype to);

// Number of line endings in p[0..n): CR LF, LF and CR each count once (a CR at the very
// end counts too).
qsizetype countLineBreaks(const char16_t* p, qsizetype n);

// Copies in[0..n) to out with every line ending (CR LF, LF, CR) replaced by eol[0..m),
// and returns the number of units written. out must not overlap in and has room for
// n * max(m, 1) units; it may be written past the returned length within that room.
qsizetype copyWithEndings(const char16_t* in, qsizetype n, const char16_t* eol, qsizetype m, char16_t* out);

// Unicode simple case folding of src[0..n) into dst (which may be src). Folding keeps
// every character's length in code units, so indexes stay aligned with the original.
void fold(const char16_t* src, char16_t* dst, qsizetype n);

}  // namespace TextSearch
