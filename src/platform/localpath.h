#pragma once
// File names as the system spells them. Linux names files with bytes; Qt holds paths as text
// and decodes bytes that are not valid UTF-8 with a replacement character, so the text it
// gives for "a\xff.txt" names another file, "a\xef\xbf\xbd.txt". Every path that comes in
// from outside as bytes (command-line arguments, dropped URLs) goes through here first.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace Plat {

// The path that names the file the system's bytes name, or nothing when no text path does:
// bytes that decoding would change (not valid UTF-8), a NUL byte, or no bytes at all.
std::optional<QString> localPath(const QByteArray& native);

// The same for a local file URL, judged on the URL's own percent-encoded bytes (what a
// drag from a file manager carries). Nothing as well for a URL that is no local file.
std::optional<QString> localPath(const QUrl& url);

}  // namespace Plat
