#include "platform/localpath.h"

#include <QFile>

namespace Plat {

std::optional<QString> localPath(const QByteArray& native) {
    if (native.isEmpty() || native.contains('\0')) return std::nullopt;
    QString path = QFile::decodeName(native);
    if (QFile::encodeName(path) != native) return std::nullopt;
    return path;
}

std::optional<QString> localPath(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    // QUrl keeps the bytes it cannot decode percent-encoded; the fully decoded forms
    // (toLocalFile among them) replace them.
    QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty()) native.prepend("//" + host.toUtf8());
    return localPath(native);
}

}  // namespace Plat
