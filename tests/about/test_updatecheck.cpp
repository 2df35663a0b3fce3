// The update check: the answer paths from a local server to the stored text, the timer that
// waits for an idle interface, and the dialogs of each outcome in both reporting modes.
#include <QApplication>
#include <QFontMetrics>
#include <QNetworkReply>
#include <QWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "testmain.h"
#include "about/updatecheck.h"
#include "about/vrfvermaj.h"
#include "app/app.h"
#include "app/fncts.h"
#include "app/localisation.h"
#include "mainwindow/winmain.h"
#include "testwindow.h"

namespace {

// Also served by the local server, so the tests request the same path as the real check.
const QString kPath = QStringLiteral("/Kalvo/NtVers/Orvandel_V.txt");
// Spelled out here instead of being read from UpdateCheck, which gives realAddress() an
// independent value to compare with.
const QString kUrl = QStringLiteral("https://www.mervasse.fr") + kPath;
// The page expected from the history button: same folder as kUrl, with _AffV.html in place of
// _V.txt.
const QString kHisto = QStringLiteral("https://www.mervasse.fr/Kalvo/NtVers/Orvandel_AffV.html");
const QString kSep = QStringLiteral("\r\n \r\n");  // between message and explanation

// Answers every request on 127.0.0.1 with one fixed reply, then closes the connection.
class Serveur : public QObject {
public:
    // No port is given, so the system picks a free one. An empty reply is allowed: the connection
    // then closes without an answer.
    explicit Serveur(const QByteArray& reponse) : reponse_(reponse) {
        srv_.listen(QHostAddress::LocalHost);
        connect(&srv_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket* s = srv_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    recu_ += s->readAll();
                    // A request may arrive in pieces; the reply waits for the blank line that ends
                    // its headers.
                    if (!recu_.contains("\r\n\r\n")) return;
                    s->write(reponse_);
                    // Qt closes the socket only after the pending bytes are written, so the
                    // 300,000-byte replies are not cut short here.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(srv_.serverPort()).arg(kPath)); }

private:
    QTcpServer srv_;
    QByteArray reponse_;
    QByteArray recu_;
};

// Computes Content-Length from the body, so the announced size matches what is sent. Cases that
// need other headers, or no length at all, write their reply by hand.
QByteArray http(const QByteArray& statut, const QByteArray& corps) {
    return "HTTP/1.1 " + statut + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps;
}

// Lists the targets in the order they were recorded, so one comparison checks how many pages were
// opened, which ones and in what order.
QStringList pages() {
    QStringList out;
    for (const Plat::DesktopRecord& r : Plat::desktopRecords()) out << r.target;
    return out;
}

}  // namespace

// All the tests share one window and the global state in Fncts. TexteVerMaJ carries the outcome
// from the connection events to the evaluation, DrapMenu tells whether the interface is idle, and
// AlertVerAjour whether every outcome is reported. Tests either go through the whole chain or fill
// TexteVerMaJ and call the timer action directly.
class TestUpdateCheck : public QObject {
    Q_OBJECT
    WinMain* w = nullptr;

    // The evaluation is held back while the interface is busy: the stored text stays to be read.
    void occupe() { Fncts::DrapMenu = false; }

private slots:
    void initTestCase() {
        w = TestWindow::open();
        QVERIFY(w);
    }

    // Runs before each data row too: no stored text, every outcome reported, interface idle.
    void init() {
        Plat::resetFakes();
        Fncts::TexteVerMaJ.clear();
        Fncts::AlertVerAjour = true;
        Fncts::DrapMenu = true;
    }

    // answers() ends with a text still waiting, so the timer must be stopped before DrapMenu
    // becomes true again, or the evaluation could show its dialog during the next test. The
    // interval goes back to 1 because a busy try raises it to 1000.
    void cleanup() {
        w->TimerVerMaJ->stop();
        w->TimerVerMaJ->setInterval(1);
        UpdateCheck::setUrlForTests(QUrl());
        Fncts::DrapMenu = true;
    }

    // The scheme is checked on its own, so changing both kUrl and the program to plain http would
    // still fail.
    void realAddress() {
        QCOMPARE(UpdateCheck::Url(), QUrl(kUrl));
        QCOMPARE(UpdateCheck::Url().scheme(), QStringLiteral("https"));
    }

    // What the connection's events store, for each way a request can end.
    void answers_data() {
        QTest::addColumn<QByteArray>("reponse");
        QTest::addColumn<QString>("corps");    // stored after the URL line; unused for failures
        QTest::addColumn<QString>("echec");    // a failure text begins with this; empty: an answer
        const QByteArray fichier("Release Notes\nhttps://a.fr/dl\nv.1.6.0\n-- A");
        QTest::newRow("version file") << http("200 OK", fichier) << QString::fromUtf8(fichier) << "";
        // An HTTP error status that comes with a body counts as an answer: the body is stored like
        // a version file, and it is left to the evaluation to reject it.
        QTest::newRow("404 with a body") << http("404 Not Found", "<html>gone</html>") << "<html>gone</html>" << "";
        QTest::newRow("500 with a body") << http("500 Internal Server Error", "oops") << "oops" << "";
        // Statuses that Qt files under other error kinds than the usual 4xx ones.
        QTest::newRow("400 with a body") << http("400 Bad Request", "bad") << "bad" << "";
        // Written by hand because http() has no place for the Proxy-Authenticate header.
        QTest::newRow("407 with a body")
            << QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                          "Content-Length: 5\r\nConnection: close\r\n\r\nproxy")
            << "proxy" << "";
        QTest::newRow("418 with a body") << http("418 I'm a teapot", "teapot") << "teapot" << "";
        QTest::newRow("invalid UTF-8 removed") << http("200 OK", "v.1\xff\xfe.2 \xc3\xa9") << "v.1.2 \u00e9" << "";
        // The failure text begins with Qt's error number, here the one for a cancelled request.
        // The space after it keeps 5 from also matching 52.
        QTest::newRow("oversize, announced")
            << http("200 OK", QByteArray(300'000, 'x')) << "" << QString::number(int(QNetworkReply::OperationCanceledError)) + " ";
        // Without a Content-Length the size shows only as the data comes in, so this row needs the
        // limit to be applied during reception, not just to the header.
        QTest::newRow("oversize, unannounced")
            << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(300'000, 'x') << ""
            << QString::number(int(QNetworkReply::OperationCanceledError)) + " ";
        // The Location header leads back to the same path, which gets the same 302 again, until Qt
        // gives up.
        QTest::newRow("redirect loop")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: ") + kPath.toLatin1() +
                   "\r\nContent-Length: 4\r\nConnection: close\r\n\r\nloop"
            << "" << QString::number(int(QNetworkReply::TooManyRedirectsError)) + " ";
        QTest::newRow("closed without an answer") << QByteArray() << "" << QString::number(int(QNetworkReply::RemoteHostClosedError)) + " ";
    }
    // The interface is made busy before the request is sent. Otherwise the timer could evaluate
    // the text and empty it before the checks below read it.
    void answers() {
        QFETCH(QByteArray, reponse);
        QFETCH(QString, corps);
        QFETCH(QString, echec);
        Serveur serveur(reponse);
        UpdateCheck::setUrlForTests(serveur.url());
        occupe();
        UpdateCheck::SendRequest();
        QTRY_VERIFY_WITH_TIMEOUT(!Fncts::TexteVerMaJ.isEmpty(), 15000);
        if (echec.isEmpty()) {
            QCOMPARE(Fncts::TexteVerMaJ, serveur.url().toString() + "\r\n" + corps);
        } else {
            QVERIFY2(Fncts::TexteVerMaJ.startsWith(echec), qPrintable(Fncts::TexteVerMaJ));
            // A failure text is a single line, whereas an answer has the address on its first line
            // and the body after it.
            QVERIFY(!Fncts::TexteVerMaJ.contains(u'\n') && !Fncts::TexteVerMaJ.contains(u'\r'));
            // Only the two oversize rows have a limit to name; the other failures share the checks
            // above.
            if (QTest::currentDataTag() == QByteArray("oversize, announced") ||
                QTest::currentDataTag() == QByteArray("oversize, unannounced"))
                QVERIFY(Fncts::TexteVerMaJ.contains(QString::number(UpdateCheck::kTailleMax)));
        }
        // The busy interface also means that no dialog may have appeared yet.
        QVERIFY(Plat::dialogRecords().isEmpty());
    }

    // Nobody listens: the failure text, and with every outcome reported, dialog F1.
    void connectionRefused() {
        // Listening and closing again yields a port number that was free a moment ago, so the
        // connection should be refused at once.
        QTcpServer libre;
        QVERIFY(libre.listen(QHostAddress::LocalHost));
        const quint16 port = libre.serverPort();
        libre.close();
        UpdateCheck::setUrlForTests(QUrl(QStringLiteral("http://127.0.0.1:%1/x_V.txt").arg(port)));
        UpdateCheck::SendRequest();
        // The interface is idle in this test, so the timer takes the failure text to its dialog
        // with no further call.
        QTRY_COMPARE_WITH_TIMEOUT(Plat::dialogRecords().size(), 1, 15000);
        const Plat::DialogRecord r = Plat::dialogRecords().constFirst();
        // Only the fixed part and the error number are compared; the wording that follows comes
        // from Qt and may vary.
        QVERIFY2(r.message.startsWith(Localisation::Txt_Ver_MaJ_impo() + kSep + "Server Error " +
                                      QString::number(int(QNetworkReply::ConnectionRefusedError)) + " "),
                 qPrintable(r.message));
        QCOMPARE(r.icon, 1);
        QCOMPARE(Plat::beepCount(), 1);
        QVERIFY(Fncts::TexteVerMaJ.isEmpty());
        QVERIFY(Fncts::DrapMenu);
    }

    // An answer that comes while the interface is busy waits, retried each second, and is
    // evaluated once the interface is idle; then the timer rests.
    void waitsForIdle() {
        Serveur serveur(http("200 OK", "Release Notes\nhttps://a.fr/dl\nv.1.6.0\n-- A -- B"));
        UpdateCheck::setUrlForTests(serveur.url());
        occupe();
        UpdateCheck::SendRequest();
        QTRY_VERIFY_WITH_TIMEOUT(!Fncts::TexteVerMaJ.isEmpty(), 15000);
        // The first try comes after 1 ms, finds the interface busy and slows the timer to one try
        // per second.
        QTRY_COMPARE(w->TimerVerMaJ->interval(), 1000);
        QVERIFY(w->TimerVerMaJ->isActive());
        QVERIFY(Plat::dialogRecords().isEmpty());
        Fncts::DrapMenu = true;
        // Five seconds leave room for several retries at the one-second pace.
        QTRY_COMPARE_WITH_TIMEOUT(Plat::dialogRecords().size(), 1, 5000);
        const Plat::DialogRecord r = Plat::dialogRecords().constFirst();
        // The title and download lines are not shown. The version line comes first, then the
        // notes, where "-- A -- B" becomes two bullet lines.
        QCOMPARE(r.message, Localisation::Txt_Ver_Nouv() + kSep + "v.1.6.0\r\n\u2022 A\n\u2022 B");
        QVERIFY(Fncts::TexteVerMaJ.isEmpty());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!w->TimerVerMaJ->isActive());
        // The short interval must be back, or the next answer would wait a full second before its
        // first try.
        QCOMPARE(w->TimerVerMaJ->interval(), 1);
    }

    // Two stored texts before the evaluation: only the later one is reported, once.
    void laterAnswerWins() {
        occupe();
        // The handlers are called directly, without a network, and both write to TexteVerMaJ, so
        // the second call replaces the first text.
        w->URLCnctVerMaJ_ContentReceived(kUrl, 200, "Release Notes\nhttps://a.fr\nv.1.6.0");
        // The line breaks are dropped with nothing put in their place, which is why the expected
        // text runs the words together.
        w->URLCnctVerMaJ_Error(6, QStringLiteral("SSL handshake failed:\r\ncertificate\nuntrusted"));
        QCOMPARE(Fncts::TexteVerMaJ, QStringLiteral("6 SSL handshake failed:certificateuntrusted"));
        Fncts::DrapMenu = true;
        // Waits for the timer to rest and the text to be gone; only then is the number of dialogs
        // final.
        QTRY_VERIFY(!w->TimerVerMaJ->isActive() && Fncts::TexteVerMaJ.isEmpty());
        QCOMPARE(Plat::dialogRecords().size(), 1);
        QVERIFY(Plat::dialogRecords().constFirst().message.endsWith(
            "Server Error 6 SSL handshake failed:certificateuntrusted"));
    }

    // The dialogs of each outcome, in both modes, and the page each answer opens.
    void evaluation_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("alerte");
        QTest::addColumn<int>("reponse");
        QTest::addColumn<int>("bips");
        QTest::addColumn<QString>("message");  // empty: no dialog
        QTest::addColumn<QStringList>("boutons");
        QTest::addColumn<int>("icone");
        QTest::addColumn<QStringList>("ouvertes");

        const QString ok = Localisation::Btn_Ok(), histo = Localisation::Btn_Historic();
        const QString web = Localisation::Btn_SiteWeb(), fermer = Localisation::Btn_Fermer();
        const QString impo = Localisation::Txt_Ver_MaJ_impo();
        const QString nouv = Localisation::Txt_Ver_Nouv(), ajour = Localisation::Txt_Ver_a_jour();
        // The layout of a stored answer: address, title, download address, then the version line
        // and the notes. These lines end in CR LF, while other rows use a bare LF; both must be
        // understood.
        const QString tete = kUrl + "\r\nRelease Notes\r\nhttps://a.fr/dl/Orvandel.zip\r\n";
        const QString autre = tete + "v.1.6.0\r\n-- A -- B\r\n\r\n";
        const QString meme = tete + "v.1.5.7";
        const QString expN = nouv + kSep + "v.1.6.0\r\n\u2022 A\n\u2022 B";
        // The queued answer is the button's position, counted from 1. In btnN, 1 opens the web
        // site, 2 closes and 3 shows the history; in btnU, 1 is OK and 2 the history. Rows without
        // a choice queue 0.
        const QStringList btnN{web, fermer, histo}, btnU{ok, histo, ""}, btnF{ok, "", ""};
        const QStringList rien;

        QTest::newRow("failure, all reported") << "7 Host not found" << true << 0 << 1
                                              << impo + kSep + "Server Error 7 Host not found" << btnF << 1 << rien;
        // Without a dialog the buttons and icon are not compared; those columns are only filled to
        // complete the row.
        QTest::newRow("failure, silent") << "7 Host not found" << false << 0 << 0 << "" << btnF << 1 << rien;
        QTest::newRow("empty text, all reported") << "" << true << 0 << 1 << impo + kSep + "Server Error " << btnF << 1
                                                  << rien;
        // There is an answer but no version in it, so the message stands alone, with no "Server
        // Error" part.
        QTest::newRow("not a version file, all reported")
            << kUrl + "\r\n<html>404</html>" << true << 0 << 1 << impo << btnF << 1 << rien;
        QTest::newRow("not a version file, silent") << kUrl + "\r\n<html>404</html>" << false << 0 << 0 << "" << btnF
                                                    << 1 << rien;
        QTest::newRow("another version, web site") << autre << true << 1 << 0 << expN << btnN << 0
                                                   << QStringList{"https://a.fr/dl/Orvandel.zip"};
        // Silent mode hides failures and "up to date", but not another version: the dialog is the
        // same, announced by one beep.
        QTest::newRow("another version, silent mode beeps, history")
            << autre << false << 3 << 1 << expN << btnN << 0 << QStringList{kHisto};
        QTest::newRow("another version, close") << autre << true << 2 << 0 << expN << btnN << 0 << rien;
        // The space in the host makes the download address invalid, so choosing the web site opens
        // nothing. With no notes, the message ends right after the line break that follows the
        // version.
        QTest::newRow("another version, unsafe download line")
            << kUrl + "\nRelease Notes\nhttps://a b.fr/x\nv.2" << true << 1 << 0 << nouv + kSep + "v.2\r\n" << btnN
            << 0 << rien;
        QTest::newRow("same version, history") << meme << true << 2 << 0 << ajour + kSep + "v.1.5.7" << btnU << 0
                                               << QStringList{kHisto};
        QTest::newRow("same version, ok") << meme << true << 1 << 0 << ajour + kSep + "v.1.5.7" << btnU << 0 << rien;
        QTest::newRow("same version, silent") << meme << false << 1 << 0 << "" << btnU << 0 << rien;
        // Answer 2 opens the history page when the stored address is https; here that address is
        // plain http and nothing may open.
        QTest::newRow("history of a plain http request is not opened")
            << "http://127.0.0.1:9/Kalvo/NtVers/Orvandel_V.txt\nRelease Notes\nhttps://a.fr\nv.1.5.7" << true << 2
            << 0 << ajour + kSep + "v.1.5.7" << btnU << 0 << rien;
    }
    void evaluation() {
        QFETCH(QString, texte);
        QFETCH(bool, alerte);
        QFETCH(int, reponse);
        QFETCH(int, bips);
        QFETCH(QString, message);
        QFETCH(QStringList, boutons);
        QFETCH(int, icone);
        QFETCH(QStringList, ouvertes);

        Fncts::TexteVerMaJ = texte;
        Fncts::AlertVerAjour = alerte;
        Plat::queueDialogAnswer(reponse);
        // Starts as true so that the check after the dialog also fails if the hook was never
        // called. The hook records whether the interface was marked busy while the dialog was up.
        bool menuPendant = true;
        Plat::setDialogHook([&](const Plat::DialogRecord&) { menuPendant = Fncts::DrapMenu; });
        w->TimerVerMaJ_Action();
        // The hook refers to a local variable, so it must be removed before this function ends.
        Plat::setDialogHook({});

        const QList<Plat::DialogRecord> d = Plat::dialogRecords();
        if (message.isEmpty()) {
            QVERIFY(d.isEmpty());
        } else {
            QCOMPARE(d.size(), 1);
            QCOMPARE(d[0].message, message);
            QCOMPARE(d[0].buttons, boutons);
            QCOMPARE(d[0].icon, icone);
            QVERIFY(!menuPendant);
        }
        QCOMPARE(Plat::beepCount(), bips);
        QCOMPARE(pages(), ouvertes);
        QVERIFY(Fncts::TexteVerMaJ.isEmpty());
        // Silent mode lasts for one evaluation only: even rows that start with false must end with
        // true.
        QVERIFY(Fncts::AlertVerAjour);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!w->TimerVerMaJ->isActive());
    }

    // A hostile version file cannot make the dialog taller or wider than the screen, nor turn
    // the text around it with direction controls.
    void hostileNotes_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("debut");  // what the dialog shows first after the version line
        QTest::addColumn<bool>("coupe");
        // Ends in a right-to-left override, so the rows that use v also check that the version
        // line loses its direction controls.
        const QString v = QStringLiteral("v.1.6.0\u202E");
        QString lignes;
        for (int i = 0; i < 3000; ++i) lignes += QStringLiteral("-- note %1\r\n").arg(i);
        // The "--" at the very start becomes a bullet, while the one after a line break is
        // expected to stay as written, and CR LF turns into LF.
        QTest::newRow("3,000 note lines") << v << lignes << "\u2022 note 0\n-- note 1\n" << true;
        // A word without spaces offers no place to wrap, so it has to be broken as well as cut.
        QTest::newRow("one 60,000-character word") << v << QString(60'000, u'w') << "www" << true;
        QTest::newRow("a few notes") << v << "-- A -- B" << "\u2022 A\n\u2022 B" << false;
        QTest::newRow("direction controls") << v
            << QStringLiteral("-- \u202Etxt.exe\u202C \u2066a\u2069\u200E\u200F\u061C\u202A\u202B\u202D\u2067\u2068")
            << "\u2022 txt.exe a" << false;
        // The column coupe is about the notes only: the version line is far too long and gets
        // shortened, but the single note after it must still be shown whole.
        QTest::newRow("a 60,000-character version line")
            << "v." + QString(60'000, u'9') << "-- A" << "\u2022 A" << false;
    }
    void hostileNotes() {
        QFETCH(QString, version);
        QFETCH(QString, notes);
        QFETCH(QString, debut);
        QFETCH(bool, coupe);
        // A fixed screen size keeps the limits independent of the machine that runs the tests.
        const QSize ecran(800, 600);
        Plat::setFakeScreenSize(ecran);
        Fncts::TexteVerMaJ = kUrl + "\r\nRelease Notes\r\nhttps://a.fr/dl\r\n" + version + "\r\n" + notes;
        Plat::queueDialogAnswer(2);
        w->TimerVerMaJ_Action();
        QCOMPARE(Plat::dialogRecords().size(), 1);
        const QString texte = Plat::dialogRecords().constFirst().message;
        const QString tete = Localisation::Txt_Ver_Nouv() + kSep;
        QVERIFY(texte.startsWith(tete));
        // The search starts after the heading because kSep itself contains CR LF. Breaks added
        // inside the version line are plain LF, so the first CR LF found is its end.
        const qsizetype finVersion = texte.indexOf(QStringLiteral("\r\n"), tete.size());
        const QString versionMontree = texte.mid(tete.size(), finVersion - tete.size());
        // The version line as written (less its direction control), broken and cut if need be.
        QString lue = versionMontree;
        // Undoes the shortening: "v.999\n99" plus an ellipsis becomes "v.99999", which must be a
        // prefix of the version as sent.
        lue.remove(u'\n');
        if (lue.endsWith(u'\u2026')) lue.chop(1);
        // More than two characters must be left, so showing just "v." is not enough.
        QVERIFY2(lue.size() > 2 && QString(version).remove(QChar(0x202E)).startsWith(lue), qPrintable(lue.left(80)));
        const QString montre = texte.mid(finVersion + 2);
        QVERIFY2(montre.startsWith(debut), qPrintable(montre.left(80)));
        // An ellipsis at the end must appear exactly when notes were left out.
        QCOMPARE(montre.endsWith(u'\u2026'), coupe);
        for (const char16_t u : {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x200E,
                                 0x200F, 0x061C})
            QVERIFY2(!texte.contains(QChar(u)), qPrintable(QString::number(u, 16)));
        // Wrapped at the width of a message box on that screen, the whole text takes less
        // than the screen's height and no more than its width.
        const QFontMetrics fm(QApplication::font());
        // Measures the text wrapped at 400 pixels, half of the fake screen. Word wrap cannot split
        // a long word, so an unbroken one would make the result wider than that.
        const QRect place = fm.boundingRect(QRect(0, 0, ecran.width() / 2, QWIDGETSIZE_MAX), Qt::TextWordWrap,
                                            QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // At 600 pixels of screen height the text must stay under 500, which leaves 100 for the
        // rest of the dialog.
        QVERIFY2(place.height() < ecran.height() - 100, qPrintable(QString::number(place.height())));
        QVERIFY(place.width() <= ecran.width() / 2);
    }

    // Busy: nothing is consumed and the caller is told to try again.
    void busy() {
        Fncts::TexteVerMaJ = QStringLiteral("7 Host not found");
        Fncts::AlertVerAjour = false;
        Fncts::DrapMenu = false;
        // Calls the evaluation directly; the letters are mere fillers, since a busy interface must
        // end the call before they matter. The true result asks for another try, so the text and
        // the silent mode must both survive for it.
        QVERIFY(Fncts::VrfVerMaJ("1.5.7", "a", "b", "c", "d", "e", "f", "g"));
        QCOMPARE(Fncts::TexteVerMaJ, QStringLiteral("7 Host not found"));
        QVERIFY(!Fncts::AlertVerAjour);
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(Plat::dialogRecords().isEmpty());
    }
};

ORV_TEST_MAIN(TestUpdateCheck)
#include "test_updatecheck.moc"
