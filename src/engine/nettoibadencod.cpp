/*
 * Passes the bytes through Engine::cleanInvalid; the EncText overload goes through the byte one,
 * so both fail alike.
 */
#include "engine/nettoibadencod.h"

#include "app/fncts.h"
#include "engine/conversion.h"

namespace Fncts {

QByteArray NettoiBadEncod(const QByteArray& bytes, const TextEncoding& enc) {
    // An empty result does not prove failure: empty input gives one without beeps.
    if (bytes.isEmpty()) return QByteArray();
    bool stillInvalid = false;
    QByteArray k = Engine::cleanInvalid(bytes, enc, &stillInvalid);
    if (stillInvalid) {
        BeepNbT(3);
        return QByteArray();
    }
    return k;
}

EncText NettoiBadEncod(const EncText& text, const TextEncoding& enc) {
    return {NettoiBadEncod(text.bytes, enc), text.enc};
}

}  // namespace Fncts
