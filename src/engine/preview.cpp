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

}  // namespace Engine
