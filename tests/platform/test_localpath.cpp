// Paths from the system's bytes: only those that name the same file once held as text.
#include <QTemporaryDir>
#include <QUrl>

#include "platform/localpath.h"
#include "testfiles.h"
#include "testmain.h"

// Checks that Plat::localPath turns a native file name or a URL into text only when that text
// still leads back to the same bytes. Qt Test runs bytes() and urls() once per row of the _data
// slot of the same name, and each row says whether a path is expected and which. namesTheFile()
// then tries the rule on real files.
class TestLocalPath : public QObject {
    Q_OBJECT
private slots:
    void bytes_data() {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("path");
        QTest::newRow("ASCII") << QByteArray("/tmp/a.txt") << true << QStringLiteral("/tmp/a.txt");
        QTest::newRow("UTF-8") << QByteArray("/tmp/cr\xc3\xa8me.txt") << true << QStringLiteral("/tmp/crème.txt");
        // These bytes are valid UTF-8 for U+FFFD, so finding that character in the decoded text is
        // no proof of a failed decoding.
        QTest::newRow("a replacement character spelt in UTF-8")
            << QByteArray("/tmp/a\xef\xbf\xbd.txt") << true << QStringLiteral("/tmp/a\uFFFD.txt");
        QTest::newRow("a byte that is no UTF-8") << QByteArray("/tmp/a\xff.txt") << false << QString();
        QTest::newRow("windows-1252 é") << QByteArray("/tmp/\xe9t\xe9.txt") << false << QString();
        QTest::newRow("a surrogate spelt in UTF-8") << QByteArray("/tmp/\xed\xa0\x80.txt") << false << QString();
        // A lax decoder would read C0 AF as 0x2F, a slash, and so name another path.
        QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf.txt") << false << QString();
        // The explicit length 8 keeps the NUL and the b; without it the array would end at
        // "/tmp/a", a good path.
        QTest::newRow("NUL") << QByteArray("/tmp/a\0b", 8) << false << QString();
        QTest::newRow("empty") << QByteArray() << false << QString();
    }
    void bytes() {
        QFETCH(QByteArray, native);
        QFETCH(bool, named);
        QFETCH(QString, path);
        const std::optional<QString> p = Plat::localPath(native);
        QCOMPARE(p.has_value(), named);
        // An empty optional must not be dereferenced, so the path column of refused rows goes
        // unused.
        if (named) QCOMPARE(*p, path);
    }

    // A drop carries URLs; their own percent-encoded bytes decide, not the decoded text.
    void urls_data() {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QByteArray("file:///tmp/a%20b.txt") << true << QStringLiteral("/tmp/a b.txt");
        QTest::newRow("UTF-8") << QByteArray("file:///tmp/cr%C3%A8me.txt") << true << QStringLiteral("/tmp/crème.txt");
        QTest::newRow("a byte that is no UTF-8") << QByteArray("file:///tmp/a%FF.txt") << false << QString();
        QTest::newRow("its twin spelt in UTF-8")
            << QByteArray("file:///tmp/a%EF%BF%BD.txt") << true << QStringLiteral("/tmp/a\uFFFD.txt");
        // Decoded exactly once: %25 becomes a bare percent sign, which must not start another
        // escape.
        QTest::newRow("a percent sign") << QByteArray("file:///tmp/100%25.txt") << true << QStringLiteral("/tmp/100%.txt");
        QTest::newRow("not a local file") << QByteArray("https://example.org/a.txt") << false << QString();
    }
    void urls() {
        QFETCH(QByteArray, url);
        QFETCH(bool, named);
        QFETCH(QString, path);
        const std::optional<QString> p = Plat::localPath(QUrl::fromEncoded(url));
        QCOMPARE(p.has_value(), named);
        if (named) QCOMPARE(*p, path);
    }

    // The path given for a name that survives opens that file and not its twin.
    void namesTheFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        // A decoder that substitutes U+FFFD for the FF byte would give this name the same text as
        // its twin below.
        const TestFiles::NativeFile bad(folder + "/a\xff.txt");
        QVERIFY(TestFiles::writeNative(bad.path(), "bad"));
        QVERIFY(TestFiles::writeNative(folder + "/a\xef\xbf\xbd.txt", "twin"));
        const std::optional<QString> twin = Plat::localPath(folder + "/a\xef\xbf\xbd.txt");
        QVERIFY(twin);
        QFile f(*twin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("twin"));
        // Refused although the file exists, since its text would open the twin.
        QVERIFY(!Plat::localPath(bad.path()));
    }
};

ORV_TEST_MAIN(TestLocalPath)
#include "test_localpath.moc"
