// The version file's evaluation against the running version, and the addresses the update
// check is willing to open.

#include "testmain.h"
#include "about/versionfile.h"

using VersionFile::Issue;

namespace {
// Every row that expects anything but Echec starts with kUrl, because evaluer() compares urlLigne
// with it. kHisto is the same address with the ending _V.txt turned into _AffV.html, which is the
// derivation urlHistorique() checks.
const QString kUrl = QStringLiteral("https://www.mervasse.fr/Kalvo/NtVers/Orvandel_V.txt");
const QString kHisto = QStringLiteral("https://www.mervasse.fr/Kalvo/NtVers/Orvandel_AffV.html");
}  // namespace

// Qt Test runs each slot once for each row that its _data twin adds, and fetches the columns by
// name and type. A column renamed or retyped in one of the two has to change in the other as well.
class TestVersionFile : public QObject {
    Q_OBJECT
private slots:
    void evaluer_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("issue");
        QTest::addColumn<QString>("ligneVersion");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("ligneWeb");

        // The common header takes three lines: the file's own address, the release notes title and
        // the web line. Whatever a row appends therefore starts on the fourth line, where the
        // version is looked for.
        const QString tete = kUrl + "\r\nRelease Notes Orvandel\nhttps://www.mervasse.fr/dl/Orvandel.zip\n";
        const QString web = QStringLiteral("https://www.mervasse.fr/dl/Orvandel.zip");
        const QString deux = QStringLiteral("\u2022 Faster\n\u2022 Fixed crash");
        // Each "-- " opens a note, even in the middle of a line, so "-- Faster -- Fixed crash"
        // becomes two bullet lines joined by one line feed, with nothing left from the blank line
        // after it.
        QTest::newRow("newer, notes on one line")
            << tete + "v.1.6.0\n-- Faster -- Fixed crash\n\n" << int(Issue::AutreVersion) << "v.1.6.0" << deux << web;
        QTest::newRow("same version, other case")
            << tete + "V.1.5.7\n" << int(Issue::MemeVersion) << "V.1.5.7" << "" << web;
        QTest::newRow("older version counts as another")
            << tete + "v.1.4.0" << int(Issue::AutreVersion) << "v.1.4.0" << "" << web;
        // The version line is compared untrimmed: "v.1.5.7 " keeps its space in the result and no
        // longer equals the running version, whereas the case of the "v" makes no difference.
        QTest::newRow("trailing space counts as another")
            << tete + "v.1.5.7 \n" << int(Issue::AutreVersion) << "v.1.5.7 " << "" << web;
        // Both the NextVers line and the "soon" line after it are passed over, so v.1.6.0 is taken
        // as the version line.
        QTest::newRow("NextVers block skipped")
            << tete + "NextVers: 1.7\nsoon\nv.1.6.0\n-- A" << int(Issue::AutreVersion) << "v.1.6.0" << "\u2022 A" << web;
        // A lone CR ends the web line here while the other lines end in CR LF. The three kinds of
        // line end must split alike, or the version would stay glued to the web address.
        QTest::newRow("CR LF and CR line ends")
            << kUrl + "\r\nRelease Notes\r\nhttps://x.fr/a\rv.1.6.0\r\n-- A -- B\r\n\r\n"
            << int(Issue::AutreVersion) << "v.1.6.0" << "\u2022 A\n\u2022 B" << "https://x.fr/a";
        QTest::newRow("Older versions cut")
            << tete + "v.1.6.0\n-- A\n\nOlder versions\nv.1.0 -- B" << int(Issue::AutreVersion) << "v.1.6.0"
            << "\u2022 A" << web;
        // The text is cut at the marker before the version is sought. The marker opens the fourth
        // line here, so the v.1.6.0 behind it is lost, but the web line above it survives.
        QTest::newRow("marker inside the header shortens it")
            << tete + "Older versions v.1.6.0\n" << int(Issue::PasVersion) << "" << "" << web;
        QTest::newRow("html error page (404 body)")
            << kUrl + "\r\n<html><body>404 Not Found</body></html>" << int(Issue::PasVersion) << "" << "" << "";
        // The lines are still reported as read, yet the http address alone turns a well-formed
        // newer version into PasVersion.
        QTest::newRow("web line not https")
            << kUrl + "\r\nRelease Notes\nhttp://x.fr/a\nv.1.6.0" << int(Issue::PasVersion) << "v.1.6.0" << ""
            << "http://x.fr/a";
        QTest::newRow("empty body") << kUrl + "\r\n" << int(Issue::PasVersion) << "" << "" << "";
        // For Echec rows evaluer() returns before it looks at the last three columns, so their
        // empty strings are only fillers.
        QTest::newRow("failure line") << QStringLiteral("99 Connection refused") << int(Issue::Echec) << "" << ""
                                      << "";
        QTest::newRow("empty text") << QString() << int(Issue::Echec) << "" << "" << "";
    }
    void evaluer() {
        QFETCH(QString, texte);
        QFETCH(int, issue);
        QFETCH(QString, ligneVersion);
        QFETCH(QString, notes);
        QFETCH(QString, ligneWeb);
        // The running version is passed as bare digits, while the file's lines carry a "v." in
        // front.
        const VersionFile::Evaluation e = VersionFile::Evaluer(texte, QStringLiteral("1.5.7"));
        QCOMPARE(int(e.issue), issue);
        if (e.issue == Issue::Echec) {
            // On failure the whole input must come back unchanged, as it holds the failure
            // message.
            QCOMPARE(e.texte, texte);
            return;
        }
        QCOMPARE(e.ligneVersion, ligneVersion);
        QCOMPARE(e.notes, notes);
        QCOMPARE(e.ligneWeb, ligneWeb);
        QCOMPARE(e.urlLigne, kUrl);
        QCOMPARE(e.urlHisto, kHisto);
    }

    // A hostile answer: megabytes on one line or in many lines stay one quick linear pass.
    void hugeText_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("issue");
        QTest::newRow("one huge line") << kUrl + "\n" + QString(4'000'000, QChar(u'x')) << int(Issue::PasVersion);
        // Each repeat is six characters long, so about three million characters follow a valid
        // head. They end in lone CRs, which makes them 500,000 separate lines of notes.
        QTest::newRow("many lines, valid head")
            << kUrl + "\nRelease Notes\nhttps://a.fr\nv.2\n" + QString(" -- y\r").repeated(500'000)
            << int(Issue::AutreVersion);
        QTest::newRow("huge failure text") << QString(3'000'000, QChar(u'-')) << int(Issue::Echec);
    }
    void hugeText() {
        QFETCH(QString, texte);
        QFETCH(int, issue);
        const VersionFile::Evaluation e = VersionFile::Evaluer(texte, QStringLiteral("1.5.7"));
        QCOMPARE(int(e.issue), issue);
    }

    void urlHistorique() {
        QCOMPARE(VersionFile::UrlHistorique(kUrl), kHisto);
        // Text that lacks the expected ending gives a null string rather than an altered address.
        QCOMPARE(VersionFile::UrlHistorique(QStringLiteral("abc")), QString());
    }

    void urlWebSure_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("sure");
        QTest::newRow("https") << "https://www.mervasse.fr/dl/a.zip" << true;
        QTest::newRow("https upper case scheme") << "HTTPS://www.mervasse.fr/" << true;
        QTest::newRow("http") << "http://www.mervasse.fr/" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // The right scheme is not enough: a missing host, or one that cannot be parsed as in the
        // next row, is refused too.
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("space in host") << "https://a b.fr/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void urlWebSure() {
        QFETCH(QString, url);
        QFETCH(bool, sure);
        QCOMPARE(VersionFile::UrlWebSure(url), sure);
    }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it for
// the build to find its meta-object.
ORV_TEST_MAIN(TestVersionFile)
#include "test_versionfile.moc"
