#pragma once
// Big text buffers (a whole file, its decoded text) are backed by huge pages where the
// system offers them: first touching fresh memory page by page costs more than converting
// the text, on virtual machines most of all.

#include <QtGlobal>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace EncMemory {

inline void adviseLarge(void* p, qsizetype bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr quintptr kHuge = quintptr(2) << 20;
    if (bytes < qsizetype(8 * kHuge)) return;
    const quintptr begin = (quintptr(p) + kHuge - 1) & ~(kHuge - 1);
    const quintptr end = (quintptr(p) + quintptr(bytes)) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(p);
    Q_UNUSED(bytes);
#endif
}

}  // namespace EncMemory
