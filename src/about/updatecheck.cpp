#include "about/updatecheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "mainwindow/winmain.h"
#include "menus/urls.h"
#include "platform/seams.h"

namespace UpdateCheck {

namespace {

QUrl& urlDeTest() {
    static QUrl u;
    return u;
}

const char* const kTropGrand = "orvTropGrand";

}  // namespace

void setUrlForTests(const QUrl& url) { urlDeTest() = url; }

QUrl Url() {
    if (Plat::testMode() && !urlDeTest().isEmpty()) return urlDeTest();
    return QUrl(URLVerMaJ);
}

bool TropGrand(const QNetworkReply* reply) { return reply && reply->property(kTropGrand).toBool(); }

void SendRequest() {
    WinMain* const w = WinMain::existing();
    if (!w || !w->URLCnctVerMaJ) return;
    QNetworkRequest req(Url());
    req.setTransferTimeout(kDelaiSecondes * 1000);
    // Redirects are followed only when they stay as safe (never from https to http).
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = w->URLCnctVerMaJ->get(req);
    // A server may announce or send more than any version file: stop reading it.
    auto garder = [reply](qint64 recu, qint64 total) {
        if (reply->property(kTropGrand).toBool()) return;
        if (recu > kTailleMax || total > kTailleMax) {
            reply->setProperty(kTropGrand, true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, garder);
}

}  // namespace UpdateCheck
