#pragma once
// The update check's request: a GET of the version file, answered later on the main window.

#include <QUrl>

class QNetworkReply;

namespace UpdateCheck {

// The largest answer taken; a version file is a few hundred bytes.
constexpr qint64 kTailleMax = 64 * 1024;
// Seconds after which a silent transfer is given up.
constexpr int kDelaiSecondes = 10;

// Sends the GET of the version file on the main window's connection; its reply comes back
// through the connection's finished signal. Nothing without a main window.
void SendRequest();

// Tests only (ignored outside the platform's test mode): the address asked instead of the
// maker's version file, so a local server can answer. An empty URL restores the real one.
void setUrlForTests(const QUrl& url);
QUrl Url();

// The reply grew past kTailleMax and was aborted.
bool TropGrand(const QNetworkReply* reply);

}  // namespace UpdateCheck
