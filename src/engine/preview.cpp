#include "engine/preview.h"

#include "engine/conversion.h"

namespace Engine {

QString MarqueEgal() { return QStringLiteral("="); }
QString MarqueDiff() { return QStringLiteral("\u2260"); }
QString MarqueInvalide() { return QStringLiteral("#"); }

QString MarqueModif(bool valide, const EncText& lu, const QString& traite, bool memeLigne,
                    const TextEncoding& src) {
    if (!valide) return MarqueInvalide();
    if ((lu.bytes.isEmpty() || memeLigne) && sameText(lu, traite, src)) return MarqueEgal();
    return MarqueDiff();
}

bool emptiesFile(const EncText& lu, const QString& traite) { return traite.isEmpty() && !lu.bytes.isEmpty(); }

PreviewText previewText(const EncText& text, const InterfaceTh& th, int n, bool sameRow, bool recheck) {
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
    p.shown = std::move(c.text);
    // Decoding gives only characters that the source encoding holds, and line endings are in
    // every encoding: only the rules (or the lack of a converter) can bring in one it cannot
    // hold, and the test costs a pass over the whole text.
    bool rules = false;
    if (th.ThDrapRechRemp)
        for (qsizetype i = 0; i <= n && i < th.ThLBoxDrap.size(); ++i) rules = rules || th.ThLBoxDrap.at(i);
    if (recheck && (rules || !c.hasConverter) && !src.canEncode(p.shown)) {
        p.shown = cleanUnencodable(p.shown, src);
        sound = false;
    }
    if (sound) {
        try {
            p.mark = MarqueModif(true, text, p.shown, sameRow, src);
        } catch (...) {
            sound = false;
        }
    }
    if (!sound) p.mark = MarqueInvalide();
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
    PreviewText p = previewText(read, th, n, sameRow, true);
    p.read = std::move(read);
    p.dates = d;
    return p;
}

}  // namespace Engine
