// The main window's side of the update check: the connection's events and the timer that
// hands the stored answer to the evaluation on an idle interface.

#include <QNetworkReply>
#include <QTimer>

#include "about/updatecheck.h"
#include "about/vrfvermaj.h"
#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "engine/nettoibadencod.h"
#include "mainwindow/winmain.h"

namespace {

// An answer that carries an HTTP status is content, whatever error Qt derives from that
// status (400, 407, 418 and the rest): its body goes to the evaluation like any other. Only
// a transfer that was aborted (time-out, size cap) or failed in TLS or in a redirect is a
// transport failure even when a status came with it.
bool reponseHttp(const QNetworkReply* r) {
    if (!r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
    switch (r->error()) {
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
        // The connection broke after the status came: what arrived is only part of the answer.
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProtocolFailure:
            return false;
        default:
            break;
    }
    // A redirect that was not followed to its end.
    return r->error() == QNetworkReply::NoError ||
           !r->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

}  // namespace

void WinMain::URLCnctVerMaJ_Finished(QNetworkReply* reply) {
    if (!reply) return;
    reply->deleteLater();
    if (UpdateCheck::TropGrand(reply)) {
        URLCnctVerMaJ_Error(int(QNetworkReply::OperationCanceledError),
                            QStringLiteral("The answer is larger than %1 bytes.").arg(UpdateCheck::kTailleMax));
    } else if (reponseHttp(reply)) {
        URLCnctVerMaJ_ContentReceived(reply->url().toString(),
                                      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                      reply->read(UpdateCheck::kTailleMax));
    } else {
        URLCnctVerMaJ_Error(int(reply->error()), reply->errorString());
    }
}

void WinMain::URLCnctVerMaJ_ContentReceived(const QString& url, int, const QByteArray& content) {
    const TextEncoding utf8 = Fncts::DefAppEncod.isNull() ? TextEncoding::utf8() : Fncts::DefAppEncod;
    QByteArray texte = url.toUtf8() + QByteArrayLiteral("\r\n") + content;
    if (!utf8.isValidData(texte)) texte = Fncts::NettoiBadEncod(texte, utf8);
    Fncts::TexteVerMaJ = QString::fromUtf8(texte);
    TimerVerMaJ->setSingleShot(true);
    TimerVerMaJ->start();
}

void WinMain::URLCnctVerMaJ_Error(int errorNumber, const QString& message) {
    QString texte = QString::number(errorNumber) + QLatin1Char(' ') + message;
    texte.remove(QLatin1Char('\r'));
    texte.remove(QLatin1Char('\n'));
    Fncts::TexteVerMaJ = texte;
    TimerVerMaJ->setSingleShot(true);
    TimerVerMaJ->start();
}

void WinMain::TimerVerMaJ_Action() {
    const bool occupe = Fncts::VrfVerMaJ(App::ShortVersion(), Localisation::Txt_Ver_a_jour(),
                                         Localisation::Txt_Ver_Nouv(), Localisation::Txt_Ver_MaJ_impo(),
                                         Localisation::Btn_Ok(), Localisation::Btn_Historic(),
                                         Localisation::Btn_SiteWeb(), Localisation::Btn_Fermer());
    if (occupe) {
        if (TimerVerMaJ->interval() != 1000) TimerVerMaJ->setInterval(1000);
        TimerVerMaJ->setSingleShot(true);
        TimerVerMaJ->start();
        return;
    }
    // An answer that came during the evaluation's dialogs was consumed with it: a shot it
    // armed must not evaluate the emptied text afterwards.
    TimerVerMaJ->setInterval(1);
    TimerVerMaJ->stop();
}
