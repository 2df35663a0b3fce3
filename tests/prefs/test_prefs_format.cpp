// The preferences text form: the writer's 42 lines, and what the reader makes of any text.

#include <QApplication>
#include <climits>

#include "prefs/prefsfile.h"
#include "testmain.h"

using namespace Prefs;

namespace {

// Lower case, unlike the True and False of the file, so that a value that was parsed cannot be
// mistaken for raw text of a line.
QString o(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
template <typename T>
QString o(const std::optional<T>& v) {
    // Keeps a setting that no line gave apart from one given with an empty value, which shows as
    // an empty text.
    if (!v) return QStringLiteral("absent");
    // The choice is made at compile time. Types not named here fall to the last branch, which is
    // written for the rectangle and needs four elements; a new type of setting wants a branch of
    // its own.
    if constexpr (std::is_same_v<T, bool>) return o(*v);
    else if constexpr (std::is_same_v<T, int>) return QString::number(*v);
    else if constexpr (std::is_same_v<T, QString>) return *v;
    else if constexpr (std::is_same_v<T, QDateTime>) return sqlDateTime(*v);
    else return QStringLiteral("%1,%2,%3,%4").arg((*v)[0]).arg((*v)[1]).arg((*v)[2]).arg((*v)[3]);
}

// One setting of a reading, as text ("absent" when no line gave it).
QString champ(const Read& r, const QString& nom) {
    if (nom == u"date") return o(r.dateLaunch);
    if (nom == u"don") return o(r.dejaDonne);
    if (nom == u"aide") return o(r.affHelpTag);
    if (nom == u"volume") return o(r.volume);
    if (nom == u"fenetre") return o(r.fenetre);
    if (nom == u"noListe") return o(r.noListeRR);
    if (nom == u"alerte") return o(r.alertBatch);
    if (nom == u"derElt") return o(r.derElt);
    // The file numbers the presets from 1 and the arrays from 0, so No8 is element 7.
    if (nom == u"rech8") return o(r.rech[7]);
    if (nom == u"repl1") return o(r.repl[0]);
    // No row expects this text, so a misspelt name in the table makes its row fail.
    return QStringLiteral("?");
}

// The bytes are split into lines before they are decoded, so an invalid UTF-8 sequence in one line
// cannot swallow the line end after it.
QStringList enLignes(const QByteArray& texte) {
    QStringList out;
    for (const QByteArray& l : splitLines(texte)) out << QString::fromUtf8(l);
    return out;
}

}  // namespace

class TestPrefsFormat : public QObject {
    Q_OBJECT
private slots:
    void ecritureRelecture() {
        Values v;
        // A leap day close to midnight, so that a date shifted by a day or by a time zone would
        // show.
        v.dateLaunch = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
        v.dejaDonne = true;
        v.autoCheckUpdt = true;
        v.affHelpTag = false;
        v.volume = 35;
        v.fenetre = {12, 34, 800, 700};
        v.tailleEdField = 10;
        v.tailleListe = -1;
        v.alertBatch = false;
        v.vrifListRR = false;
        v.nomEncod = false;
        v.fichTypeAccept = true;
        v.derElt = QStringLiteral("Disque\\home\\dossier\\");
        v.fichListRR = QStringLiteral("Disque\\liste R/R.txt");
        v.conservDates = true;
        v.rechRempl = true;
        v.noListeRR = 7;
        // The number in each text tells the presets apart, so two rows exchanged would be noticed.
        // The texts also carry tabs, the separator and characters outside ASCII, which must come
        // back unchanged.
        for (int k = 0; k < kPresets; ++k) {
            v.drap[k] = QStringLiteral("CS-%1\tTrue\tFalse").arg(k);
            v.rech[k] = QStringLiteral("¬\t%1\ta :@: b\té").arg(k);
            // One preset text is left empty: it must come back as an empty value, not as an absent
            // one.
            v.repl[k] = k == 3 ? QString() : QStringLiteral("¤\t%1\tc").arg(k);
        }
        const QString texte = format(v);

        const QStringList l = texte.split(QStringLiteral("\r\n"));
        // The text ends with CR LF, so the split gives one empty piece after the last line: 42
        // lines make 43 pieces.
        QCOMPARE(l.size(), kKeyCount + 1);
        QVERIFY(l.last().isEmpty());  // every line, the last one too, ends with CR LF
        QVERIFY(!texte.contains(QRegularExpression(QStringLiteral("[^\r]\n|\r[^\n]"))));
        for (int i = 0; i < kKeyCount; ++i) QVERIFY(l.at(i).startsWith(keys().at(i) + kSeparator));
        QCOMPARE(l.at(0), QStringLiteral("Date Launch :@: 2024-02-29 23:59:58"));
        QCOMPARE(l.at(3), QStringLiteral("Afficher HelpTag :@: False"));
        QCOMPARE(l.at(5), QStringLiteral("Fenetre WinMain :@: 12,34,800,700"));
        // None of the fields filled above belongs to this line; the writer puts False.
        QCOMPARE(l.at(15), QStringLiteral("Conserv TypeCreat :@: False"));
        QCOMPARE(l.at(41), QStringLiteral("Texte Repl No8 :@: ¤\t7\tc"));
        // Settings 0 to 17 stand alone; the presets, three texts for each of eight, take the
        // remaining 24 lines, 18 to 41.
        QCOMPARE(keys().at(18), QStringLiteral("Drapx RhRp No1"));
        QCOMPARE(keys().at(41), QStringLiteral("Texte Repl No8"));

        const Read r = parse(enLignes(texte.toUtf8()));
        QCOMPARE(r.dateLaunch, v.dateLaunch);
        QCOMPARE(r.dejaDonne, true);
        QCOMPARE(r.autoCheckUpdt, true);
        QCOMPARE(r.affHelpTag, false);
        QCOMPARE(r.volume, 35);
        // Compared as text, in the form the file uses, which also makes a failure readable.
        QCOMPARE(o(r.fenetre), QStringLiteral("12,34,800,700"));
        QCOMPARE(r.tailleEdField, 10);
        QCOMPARE(r.tailleListe, -1);
        QCOMPARE(r.alertBatch, false);
        QCOMPARE(r.vrifListRR, false);
        QCOMPARE(r.nomEncod, false);
        QCOMPARE(r.fichTypeAccept, true);
        QCOMPARE(r.derElt, v.derElt);
        QCOMPARE(r.fichListRR, v.fichListRR);
        QCOMPARE(r.conservDates, true);
        QCOMPARE(r.rechRempl, true);
        QCOMPARE(r.noListeRR, 7);
        for (int k = 0; k < kPresets; ++k) {
            QCOMPARE(r.drap[k], v.drap[k]);
            QCOMPARE(r.rech[k], v.rech[k]);
            QCOMPARE(r.repl[k], v.repl[k]);
        }
    }

    // A line break inside a value would start a line of its own, with any key.
    void finDeLigneDansUneValeur() {
        Values v;
        // Written as it is, the second half would be read as a setting of its own and turn
        // dejaDonne on. A location holding a line break is written empty instead.
        v.derElt = QStringLiteral("Disque\\x\nDeja Envoye Don 03 :@: True");
        // Preset texts are kept, with a space for the CR and another for the LF, hence the two
        // spaces in the text expected below.
        v.rech[0] = QStringLiteral("a\r\nVolume Sonore :@: 3");
        const QString texte = format(v);
        QCOMPARE(texte.count(QStringLiteral("\r\n")), kKeyCount);
        const Read r = parse(enLignes(texte.toUtf8()));
        QCOMPARE(r.derElt, QString());
        QCOMPARE(r.dejaDonne, false);
        // The value that Values starts with; the 3 inside the preset text was not taken for a
        // volume.
        QCOMPARE(r.volume, 80);
        QCOMPARE(r.rech[0], QStringLiteral("a  Volume Sonore :@: 3"));
    }

    void lecture_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("empty file") << QByteArray() << "volume" << "absent";
        // This is the one setting of the table that has a value without a line: it reads as true,
        // while the others read as absent.
        QTest::newRow("help tags on without a line") << QByteArray("x") << "aide" << "true";
        // Unlike the other keys, where a later line replaces an earlier one, the first line
        // settles this setting.
        QTest::newRow("first help-tag line decides") << QByteArray("Afficher HelpTag :@: False\nAfficher HelpTag :@: True")
                                                     << "aide" << "false";
        QTest::newRow("help-tag key in other case") << QByteArray("aFFICHER helptag :@: true") << "aide" << "true";
        QTest::newRow("last volume counts") << QByteArray("Volume Sonore :@: 10\r\nVolume Sonore :@: 20") << "volume" << "20";
        QTest::newRow("volume of letters") << QByteArray("Volume Sonore :@: abc") << "volume" << "0";
        // Leading blanks are skipped, the number ends at the first character that cannot belong to
        // it, and the fraction is cut, not rounded: 42.9dB gives 42.
        QTest::newRow("volume with blanks and a tail") << QByteArray("Volume Sonore :@:   42.9dB") << "volume" << "42";
        QTest::newRow("negative volume") << QByteArray("Volume Sonore :@: -5") << "volume" << "-5";
        // The volume is held to 16 bits. 65586 is 65536 + 50, so plain truncation would turn it
        // into an ordinary volume of 50.
        QTest::newRow("huge volume held, not wrapped") << QByteArray("Volume Sonore :@: 65586") << "volume" << "32767";
        QTest::newRow("very long number") << QByteArray("Volume Sonore :@: " + QByteArray(400, '9')) << "volume" << "32767";
        QTest::newRow("overflowing exponent") << QByteArray("Volume Sonore :@: -1e999") << "volume" << "-32768";
        QTest::newRow("underflowing exponent") << QByteArray("Volume Sonore :@: 1e-999") << "volume" << "0";
        QTest::newRow("exponent") << QByteArray("Volume Sonore :@: 2.5e1") << "volume" << "25";
        // The two bytes are the UTF-8 form of U+0663, which Unicode counts as a digit; only ASCII
        // digits may make a number here.
        QTest::newRow("non-ASCII digits are no number") << QByteArray("Volume Sonore :@: \xd9\xa3") << "volume" << "0";
        QTest::newRow("key in other case") << QByteArray("VOLUME SONORE :@: 30") << "volume" << "30";
        // The spaces belong to the separator, so this line has no key at all.
        QTest::newRow("separator without spaces") << QByteArray("Volume Sonore:@:30") << "volume" << "absent";
        QTest::newRow("key with an extra space") << QByteArray("Volume  Sonore :@: 30") << "volume" << "absent";
        // Fields that are missing count as 0; the rectangle is still given, and rectangleOk is
        // where such a size is turned down.
        QTest::newRow("rectangle of two fields") << QByteArray("Fenetre WinMain :@: 5,6") << "fenetre" << "5,6,0,0";
        // Each field follows the rules of a number by itself: letters give 0, the large ones stop
        // at the 16-bit bounds, and 1e3 is 1000.
        QTest::newRow("rectangle of junk") << QByteArray("Fenetre WinMain :@: a,99999,-99999,1e3") << "fenetre"
                                           << "0,32767,-32768,1000";
        // A row number is held to the range of int, not to 16 bits as the volume is.
        QTest::newRow("huge row") << QByteArray("No Liste RR :@: 1e20") << "noListe" << QString::number(INT_MAX);
        QTest::newRow("Boolean TRUE") << QByteArray("Alerte av tt par lot :@: TRUE") << "alerte" << "true";
        QTest::newRow("Boolean yes") << QByteArray("Alerte av tt par lot :@: yes") << "alerte" << "false";
        // The word true counts in upper or lower case, but the whole value has to match: a single
        // space after it makes it false.
        QTest::newRow("Boolean with a space") << QByteArray("Alerte av tt par lot :@: True ") << "alerte" << "false";
        QTest::newRow("Boolean empty") << QByteArray("Alerte av tt par lot :@: ") << "alerte" << "false";
        QTest::newRow("date") << QByteArray("Date Launch :@: 2023-01-02 03:04:05") << "date" << "2023-01-02 03:04:05";
        QTest::newRow("no date") << QByteArray("Date Launch :@: hier") << "date" << "absent";
        QTest::newRow("a bad date keeps an earlier one")
            << QByteArray("Date Launch :@: 2023-01-02 03:04:05\nDate Launch :@: 2023-13-45 99:00:00") << "date"
            << "2023-01-02 03:04:05";
        // The line is cut at its first separator; later ones belong to the value.
        QTest::newRow("preset with the separator") << QByteArray("Texte Rech No8 :@: a :@: b\tc") << "rech8"
                                                   << "a :@: b\tc";
        QTest::newRow("empty stored location") << QByteArray("Dernier Elt Ouvert :@: ") << "derElt" << "";
        QTest::newRow("CR only") << QByteArray("Volume Sonore :@: 1\rTexte Repl No1 :@: x") << "repl1" << "x";
        QTest::newRow("Conserv TypeCreat changes nothing") << QByteArray("Conserv TypeCreat :@: True") << "repl1"
                                                           << "absent";
    }
    void lecture() {
        QFETCH(QByteArray, texte);
        QFETCH(QString, nom);
        QFETCH(QString, attendu);
        QCOMPARE(champ(parse(enLignes(texte)), nom), attendu);
    }

    void lignes_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<bool>("complet");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << true << QStringList{"a", "b"};
        QTest::newRow("LF") << QByteArray("a\nb\n") << true << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << true << QStringList{"a", "b"};
        // CR LF is one end, so the CR that follows it closes an empty line. The c at the end
        // counts although nothing ends it.
        QTest::newRow("mixed, last without end") << QByteArray("a\r\n\rb\nc") << true << QStringList{"a", "", "b", "c"};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << true << QStringList{"a", "", "b"};
        // With false the bytes are taken as the start of a longer text, so c may be half a line
        // and is left out.
        QTest::newRow("cut read drops its unfinished line") << QByteArray("a\r\nb\r\nc") << false << QStringList{"a", "b"};
        QTest::newRow("nothing") << QByteArray() << true << QStringList{};
    }
    void lignes() {
        QFETCH(QByteArray, octets);
        QFETCH(bool, complet);
        QFETCH(QStringList, attendu);
        QStringList vu;
        for (const QByteArray& l : splitLines(octets, complet)) vu << QString::fromUtf8(l);
        QCOMPARE(vu, attendu);
    }

    void rectangle_data() {
        QTest::addColumn<QList<int>>("r");
        QTest::addColumn<QSize>("ecran");
        QTest::addColumn<bool>("ok");
        // The lowest values still accepted, on a display that just holds them: 0 + 660 = 660 and
        // 20 + 450 = 470.
        QTest::newRow("smallest at the corner") << QList<int>{0, 20, 660, 450} << QSize(660, 470) << true;
        QTest::newRow("top 19") << QList<int>{0, 19, 660, 450} << QSize(1920, 1080) << false;
        QTest::newRow("left -1") << QList<int>{-1, 20, 660, 450} << QSize(1920, 1080) << false;
        QTest::newRow("width 659") << QList<int>{0, 20, 659, 450} << QSize(1920, 1080) << false;
        QTest::newRow("height 449") << QList<int>{0, 20, 660, 449} << QSize(1920, 1080) << false;
        // 1260 + 660 = 1920 touches the edge and is accepted; the next row goes one pixel beyond
        // it.
        QTest::newRow("right edge on the display's") << QList<int>{1260, 20, 660, 450} << QSize(1920, 1080) << true;
        QTest::newRow("one pixel beyond") << QList<int>{1261, 20, 660, 450} << QSize(1920, 1080) << false;
        // 631 + 450 = 1081, one more than the display's height.
        QTest::newRow("bottom beyond") << QList<int>{0, 631, 660, 450} << QSize(1920, 1080) << false;
        // Adding these as int would overflow, and a wrapped negative sum could pass for a position
        // inside the display.
        QTest::newRow("sums past int") << QList<int>{INT_MAX, INT_MAX, INT_MAX, INT_MAX} << QSize(1920, 1080) << false;
    }
    void rectangle() {
        QFETCH(QList<int>, r);
        QFETCH(QSize, ecran);
        QFETCH(bool, ok);
        // 660 and 450 are the smallest width and height accepted in these rows.
        QCOMPARE(rectangleOk({r[0], r[1], r[2], r[3]}, 660, 450, ecran.width(), ecran.height()), ok);
    }

    void reglageExemple() {
        const Example e = examplePreset();
        // Counted in UTF-8 bytes, so a character outside ASCII weighs more than one.
        QCOMPARE(e.drap.toUtf8().size(), 44);
        QCOMPARE(e.rech.toUtf8().size(), 60);
        QCOMPARE(e.repl.toUtf8().size(), 56);
        QCOMPARE(e.drap.split(u'\t').size(), 8);
        QCOMPARE(e.rech.split(u'\t').at(7), QStringLiteral("\u00AC14"));
        QCOMPARE(e.repl.split(u'\t').at(1), QStringLiteral("Encod Dest"));
    }
};

ORV_TEST_MAIN(TestPrefsFormat)
#include "test_prefs_format.moc"
