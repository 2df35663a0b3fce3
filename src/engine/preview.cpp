#include "engine/preview.h"

#include "engine/conversion.h"

namespace Engine {

QString MarqueEgal() { return QStringLiteral("="); }
QString MarqueDiff() { return QStringLiteral("\u2260"); }
QString MarqueInvalide() { return QStringLiteral("#"); }

bool destHolds(const QString& traite, const InterfaceTh& th, int n) {
    const TextEncoding& dest = th.ThEncodDest;
    // Decoding gives only characters that the source holds, and line endings are in every
    // encoding: only the rules (or the lack of a converter) can bring in others.
    if (th.ThEncodSrc.hasConverter() && convertsInPieces(th, n) && (dest.isUnicode() || dest == th.ThEncodSrc))
        return true;
    return dest.canEncode(traite);
}

QString MarqueModif(bool valide, const EncText& lu, const QString& traite, bool memeLigne,
                    const InterfaceTh& th, int n) {
    if (!valide) return MarqueInvalide();
    // An unchanged text is written as it was read: the destination holds it.
    if ((lu.bytes.isEmpty() || memeLigne) && sameText(lu, traite, th.ThEncodSrc)) return MarqueEgal();
    return destHolds(traite, th, n) ? MarqueDiff() : MarqueInvalide();
}

bool emptiesFile(const EncText& lu, const QString& traite) { return traite.isEmpty() && !lu.bytes.isEmpty(); }

PreviewText previewText(const EncText& text, const InterfaceTh& th, int n, bool sameRow) {
    PreviewText p;
    const TextEncoding& src = th.ThEncodSrc;
    // The decoding tests the validity as it goes: a valid text is decoded once.
    Converted c = ReEncLFtexte(text, n, th);
    bool sound = c.hasConverter && c.valid ? true : src.isValidData(text.bytes);
    if (!sound) {
        EncText source = text;
        if (!text.bytes.isEmpty()) {
            source.bytes = cleanInvalid(text.bytes, src, &p.cleaningFailed);
            if (p.cleaningFailed) source.bytes.clear();
        }
        c = ReEncLFtexte(source, n, th);
    }
    p.noConverter = !c.hasConverter;
    // The processed text is what the save writes, in the destination encoding: it is never
    // held to the source again (a rule may bring in a character the source lacks, such as
    // "€" into ASCII), and only the destination decides whether it can be written.
    p.shown = std::move(c.text);
    if (sound) {
        try {
            p.mark = MarqueModif(true, text, p.shown, sameRow, th, n);
            p.unwritable = p.mark == MarqueInvalide();
        } catch (...) {
            sound = false;
        }
    }
    if (!sound) {
        p.mark = MarqueInvalide();
        p.unwritable = false;
    }
    return p;
}

PreviewText previewFile(const QString& file, const InterfaceTh& th, int n, bool sameRow, const FileDates& dates) {
    EncText read;
    FileDates d = dates;
    if (LireFichier(file, th.ThEncodSrc, read, d)) {
        PreviewText p;
        p.readFailed = true;
        return p;
    }
    PreviewText p = previewText(read, th, n, sameRow);
    p.read = std::move(read);
    p.dates = d;
    return p;
}

}  // namespace Engine
