// icu-loop FROM TO IN OUT: the plainest whole-file conversion, a baseline for orv-convert in
// bench/compare.sh. IN is read 64 KiB at a time and converted with ICU's ucnv_convertEx (one
// pivot through UTF-16), strictly (a byte or character it cannot convert stops it), and
// written straight to OUT: no validity test, no line endings, no temporary file, no flush to
// the disk. FROM and TO are ICU converter names (UTF-8, windows-1252...).
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

int fail(const char* what) {
    std::fprintf(stderr, "icu-loop: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: icu-loop FROM TO IN OUT\n");
        return 2;
    }
    UErrorCode e = U_ZERO_ERROR;
    UConverter* from = ucnv_open(argv[1], &e);
    UConverter* to = ucnv_open(argv[2], &e);
    if (U_FAILURE(e)) return fail("unknown converter");
    ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    ucnv_setFromUCallBack(to, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    const int in = ::open(argv[3], O_RDONLY | O_CLOEXEC);
    const int out = ::open(argv[4], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) return fail("cannot open the files");

    constexpr size_t kChunk = 64 * 1024;
    std::vector<char> source(kChunk), target(4 * kChunk);
    std::vector<UChar> pivot(kChunk);
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    bool reset = true;
    for (;;) {
        const ssize_t n = ::read(in, source.data(), kChunk);
        if (n < 0) return fail("read error");
        const bool flush = n == 0;
        const char* s = source.data();
        do {
            char* t = target.data();
            e = U_ZERO_ERROR;
            ucnv_convertEx(to, from, &t, target.data() + target.size(), &s, source.data() + n, pivot.data(),
                           &pivotSource, &pivotTarget, pivot.data() + pivot.size(), reset, flush, &e);
            reset = false;
            if (!writeAll(out, target.data(), size_t(t - target.data()))) return fail("write error");
        } while (e == U_BUFFER_OVERFLOW_ERROR);
        if (U_FAILURE(e)) return fail("cannot convert");
        if (flush) break;
    }
    ucnv_close(from);
    ucnv_close(to);
    return ::close(out) == 0 ? 0 : fail("write error");
}
