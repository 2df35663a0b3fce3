// The data folder, the preferences file read and written through the application and the
// main window, the Preferences dialog, and the main window's closing.

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <unistd.h>

#include "prefs/dossierpref.h"
#include "prefs/prefsfile.h"
#include "prefs/winprefs.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "rules/listboxcells.h"
#include "settings/fenetre.h"

namespace {

const QString kDatas = QStringLiteral("fr.Mervasse.Orvandel Datas");
const QString kCreationRatee =
    QStringLiteral("Error ! Please contact the authors.\nDefDossAppDataPref, problem while creating Preferences folder!");

// Worked out at each call, because several tests move the data folder.
QString fichierPrefs() { return Fncts::DossierPref + QStringLiteral("/Orvandel Prefs.txt"); }

QStringList lignesDuFichier() {
    // A file of 42 lines gives 43 entries here, the last one empty, since the last line ends with
    // CR LF too.
    return QString::fromUtf8(Fenetre::lire(fichierPrefs())).split(QStringLiteral("\r\n"));
}

// The value of a key in the written file.
QString valeur(const QString& key) {
    // The separator is part of what is looked for, so a key that merely begins with the same words
    // does not match.
    for (const QString& l : lignesDuFichier())
        if (l.startsWith(key + Prefs::kSeparator)) return l.mid(key.size() + Prefs::kSeparator.size());
    // Differs from an empty text, so valeursVides can tell a line with no value from a line that
    // is not there.
    return QStringLiteral("<absent>");
}

// A window of its own, for the opening's failure path; the program's window stays as it is.
struct Fraiche : WinMain {
    Fraiche() : WinMain() {}
};

}  // namespace

// The tests share one main window and one application, opened once in a data folder of their own.
// Each test may change settings, flags and the preferences file, so init and cleanup bring back
// the flags and the folder, while a test that changes more puts it back itself.
class TestPrefsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir base_;
    // Filled in by initTestCase and not deleted by this class.
    WinMain* w = nullptr;
    App* app = nullptr;

    // Puts the flags in the state of a program that has started and is idle. Tests of the closing
    // leave them otherwise, and a quit timer still running could end the process in a later test.
    void reglerPrets() {
        Fncts::AinitProg = true;
        Fncts::DrapMenu = true;
        w->EncodEnCours = false;
        app->DrapOkQuit = false;
        w->TimerQuit->stop();
    }

private slots:
    void initTestCase() {
        QVERIFY(base_.isValid());
        // Has to come before the window is opened, because the opening looks for the data folder
        // and creates it.
        Fncts::setDossierAppDataTest(base_.path());
        w = Fenetre::ouvrir();
        app = App::instance();
        QVERIFY(w && app);
    }
    void init() {
        Plat::resetFakes();
        reglerPrets();
    }
    void cleanup() {
        // A hook left behind by a failed test would work the controls of the next dialog shown.
        WinPrefs::setTestHook({});
        // A test that stops at a failed check can leave its dialog open. The flag is cleared first
        // so that Close goes through; dialogueRefuseDeFermer shows a Close that is refused.
        if (WinPrefs* d = WinPrefs::existing()) {
            d->DrapMovableModal = false;
            d->Close();
        }
        // Some tests point the folder at a temporary place that is gone by now, so it is set and
        // looked up again.
        Fncts::setDossierAppDataTest(base_.path());
        Fncts::DefDossAppDataPref();
        // A failed reading in one test must not influence what the next test saves.
        app->DrapPrefsIllisibles = false;
        reglerPrets();
    }

    // Runs first: the opening found no preferences file in a new data folder.
    void ouvertureSansFichier() {
        // Qt Test runs the slots in the order of their declaration. Moved further down, this test
        // would find the state left by others and not that of the opening.
        QCOMPARE(Fncts::DossierPref, base_.filePath(kDatas));
        QVERIFY(QFileInfo(Fncts::DossierPref).isDir());
        QVERIFY(!QFile::exists(fichierPrefs()));
        QVERIFY(Fncts::AffHelpTag);
        QVERIFY(app->DrapAlertBatch && app->DrapVrifListRR && app->DrapNomEncod && !app->DrapFichTypeAccept);
        // With -1 and false the call just gives the volume; the tests set it by passing a value
        // and true.
        QCOMPARE(app->DefVolSon(-1, false), 80);
        // There is no earlier launch to show, so the date of this one is used.
        QCOMPARE(app->DateDerLaunch, app->DateDuJour);
        QCOMPARE(w->geometry().topLeft(), QPoint(20, 60));
        QCOMPARE(w->contentArea()->size(), QSize(700, 640));
        // The example goes into the first preset; the second is checked to have stayed empty.
        const Prefs::Example e = Prefs::examplePreset();
        QCOMPARE(w->TabListDrap.at(0), e.drap);
        QCOMPARE(w->TabListRech.at(1), QString());
        // The example preset is on screen: six sample rules, none enabled.
        QCOMPARE(w->ListBoxRechRempl->rowCount(), 7);
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 5, 2), QStringLiteral(".html"));
    }

    void dossierDeDonnees_data() {
        QTest::addColumn<QString>("avant");  // d: data folder, o: older folder, f: data item is a file, l: dangling link
        QTest::addColumn<bool>("reponse");
        QTest::addColumn<QString>("apres");  // what the data folder holds afterwards
        QTest::addColumn<bool>("ancienReste");
        QTest::addColumn<int>("bips");  // a failed creation is reported: three beeps and the message
        QTest::newRow("exists") << "d" << true << "d.txt" << false << 0;
        QTest::newRow("older folder renamed") << "o" << true << "o.txt" << false << 0;
        QTest::newRow("both: older left alone") << "do" << true << "d.txt" << true << 0;
        // An empty text asks for a folder without files; the dash in the rows below means that the
        // contents are not looked at.
        QTest::newRow("neither: created empty") << "" << true << "" << false << 0;
        QTest::newRow("a file under the name counts") << "f" << true << "-" << false << 0;
        QTest::newRow("a link to nowhere cannot be made a folder") << "l" << false << "-" << false << 3;
    }
    void dossierDeDonnees() {
        QFETCH(QString, avant);
        QFETCH(bool, reponse);
        QFETCH(QString, apres);
        QFETCH(bool, ancienReste);
        QFETCH(int, bips);
        QTemporaryDir t;
        QDir d(t.path());
        // The letters are independent, so "do" makes both folders. The file inside tells
        // afterwards which of them became the data folder.
        if (avant.contains(u'd')) {
            d.mkdir(kDatas);
            Fenetre::ecrire(d.filePath(kDatas + QStringLiteral("/d.txt")), "d");
        }
        if (avant.contains(u'o')) {
            d.mkdir(QStringLiteral("Orvandel"));
            Fenetre::ecrire(d.filePath(QStringLiteral("Orvandel/o.txt")), "o");
        }
        if (avant.contains(u'f')) Fenetre::ecrire(d.filePath(kDatas), "f");
        // The target does not exist, so Qt reports the link itself as not existing, yet its name
        // is taken and no folder can be made under it.
        if (avant.contains(u'l')) QFile::link(d.filePath(QStringLiteral("nowhere/x")), d.filePath(kDatas));
        Fncts::setDossierAppDataTest(t.path());

        QCOMPARE(Fncts::DefDossAppDataPref(), reponse);
        // After a reported failure the reference stays where it was: the caller clears it.
        QCOMPARE(Fncts::DossierPref, reponse || bips ? d.filePath(kDatas) : QString());
        // The whole list of files is compared, so contents of the older folder merged into an
        // existing data folder would be seen as well.
        if (apres != u"-") QCOMPARE(QDir(d.filePath(kDatas)).entryList(QDir::Files), apres.isEmpty() ? QStringList() : QStringList{apres});
        QCOMPARE(d.exists(QStringLiteral("Orvandel")), ancienReste);
        QCOMPARE(Plat::beepCount(), bips);
        const QList<Plat::DialogRecord> boites = Plat::dialogRecords();
        QCOMPARE(boites.size(), bips ? 1 : 0);
        if (bips) QCOMPARE(boites[0].message, kCreationRatee);
    }

    // The user's data folder is a plain file: the folder cannot be made in it. The creation's
    // failure is reported first, then the opening stops with its own dialog.
    void dossierAppDataEstUnFichier() {
        QTemporaryDir t;
        // ecrire gives back the path it wrote, which then serves as the user's data folder.
        const QString share = Fenetre::ecrire(t.filePath(QStringLiteral("share")), "not a folder");
        Fncts::setDossierAppDataTest(share);
        // The opening is run on a second window, so the failure does not touch the one the other
        // tests use.
        Fraiche f;
        f.Event_Opening();
        const QList<Plat::DialogRecord> d = Plat::dialogRecords();
        QCOMPARE(d.size(), 2);
        QCOMPARE(d[0].kind, Plat::DialogKind::Box);
        QCOMPARE(d[0].message, kCreationRatee);
        QCOMPARE(d[1].message, QStringLiteral("Error ! Please contact the authors.\n \nImpossible to create the Preferences folder."));
        // Three beeps come with the report of the failed creation and one with the stop dialog.
        QCOMPARE(Plat::beepCount(), 3 + 1);
        // The lookup leaves the path set after a reported failure; the opening is what clears it.
        QVERIFY(Fncts::DossierPref.isEmpty());
        QVERIFY(f.TimerQuit->isActive());
        // Left running, the timer would go on to end the test process.
        f.TimerQuit->stop();
        QVERIFY(QFileInfo(share).isFile());
    }

    void dossierAppDataInutilisable() {
        QTemporaryDir t;
        // Here the user's data folder itself is a link to nowhere. The lookup fails without a beep
        // and with an empty path, unlike the previous test, where the creation is tried and
        // reported.
        const QString lien = t.filePath(QStringLiteral("appdata"));
        QVERIFY(QFile::link(t.filePath(QStringLiteral("gone/x")), lien));
        Fncts::setDossierAppDataTest(lien);
        QVERIFY(!Fncts::DefDossAppDataPref());
        QVERIFY(Fncts::DossierPref.isEmpty());
        QCOMPARE(Plat::beepCount(), 0);

        // The opening stops: one beep, the stop dialog, and the program ends without a file.
        Plat::resetFakes();
        {
            // The block ends the life of this window before the save that follows it.
            Fraiche f;
            f.Event_Opening();
            const QList<Plat::DialogRecord> d = Fenetre::messages();
            QCOMPARE(d.size(), 1);
            QCOMPARE(d[0].message, QStringLiteral("Error ! Please contact the authors.\n \nImpossible to create the Preferences folder."));
            QCOMPARE(d[0].buttons, QStringList({Localisation::Btn_Quit(), QString(), QString()}));
            QCOMPARE(d[0].icon, 3);
            QCOMPARE(Plat::beepCount(), 1);
            // The stopped opening has accepted the quit already, so the end of the program is not
            // held back by the rules for closing.
            QVERIFY(app->DrapOkQuit);
            QVERIFY(f.TimerQuit->isActive());
            QVERIFY(Fncts::DossierPref.isEmpty());
            f.TimerQuit->stop();
        }
        // Nothing is written at the end of such a run.
        app->PrefsSauver();
        // Still the one beep of the opening: with no folder the save gives up without a word.
        QCOMPARE(Plat::beepCount(), 1);
    }

    // Everything the writer puts in the file comes back through the reader.
    void ecritureEtRelecture() {
        // The writer stores the current date as the launch date, and the reading below has to give
        // it back as the date of the last launch.
        app->DateDuJour = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        app->DejaDonne = true;
        app->AutoCheckUpdt = true;
        Fncts::AffHelpTag = false;
        app->DefVolSon(35, true);
        app->DrapAlertBatch = false;
        app->DrapVrifListRR = false;
        app->DrapNomEncod = false;
        app->DrapFichTypeAccept = true;
        QTemporaryDir t;
        // The list file has to exist: for one that is gone the writer puts an empty value, as
        // valeursVides shows.
        const QString liste = Fenetre::ecrire(t.filePath(QStringLiteral("liste.txt")), "x");
        app->DerEltSelect = t.path();
        app->FichListRR = liste;
        w->setGeometry(30, 70, 800, 600);
        // The size stored is that of the content area, not of the window, so it is taken here to
        // be compared with the file and with the window after the reading.
        const QSize contenu = w->contentArea()->size();
        const bool rules = w->CheckBoxRechRempl->isChecked();
        // The controls are filled in as during a start-up that is not complete, until the flag is
        // set again below.
        Fncts::AinitProg = false;
        w->PopupTailleTextEdField->setCurrentIndex(9);
        w->PopupTailleTextListe->setCurrentIndex(5);
        w->CheckBoxConservDates->setChecked(true);
        // The opposite of what the window shows now, so the reading has a change to bring back.
        w->CheckBoxRechRempl->setChecked(!rules);
        for (int k = 0; k < 8; ++k) {
            w->TabListDrap[k] = QStringLiteral("CI-1\tFalse\tTrue");
            // The preset texts contain the separator and their own number, which shows both that
            // the value is not cut and that the order is kept.
            w->TabListRech[k] = QStringLiteral("¬\t3\tsearch :@: %1").arg(k);
            w->TabListRepl[k] = QString();
        }
        w->PopupNoRegl->setCurrentIndex(4);
        Fncts::AinitProg = true;

        app->PrefsSauver();
        QCOMPARE(Plat::beepCount(), 0);
        const QStringList l = lignesDuFichier();
        QCOMPARE(l.size(), 43);
        QCOMPARE(l.at(0), QStringLiteral("Date Launch :@: 2024-05-06 07:08:09"));
        QCOMPARE(valeur(QStringLiteral("Fenetre WinMain")),
                 QStringLiteral("30,70,%1,%2").arg(contenu.width()).arg(contenu.height()));
        QCOMPARE(valeur(QStringLiteral("Conserv TypeCreat")), QStringLiteral("False"));
        // A folder is written with a backslash at its end. Read back further down, it is an
        // ordinary path again, without it.
        QVERIFY(valeur(QStringLiteral("Dernier Elt Ouvert")).endsWith(u'\\'));

        // Another run's state, then the reading.
        app->DejaDonne = false;
        app->AutoCheckUpdt = false;
        app->DefVolSon(80, true);
        app->DerEltSelect.clear();
        app->FichListRR.clear();
        Fncts::AinitProg = false;
        w->PopupTailleTextEdField->setCurrentIndex(2);
        w->PopupTailleTextListe->setCurrentIndex(2);
        w->CheckBoxConservDates->setChecked(false);
        w->CheckBoxRechRempl->setChecked(rules);
        w->PopupNoRegl->setCurrentIndex(0);
        // Eight empty texts, not an empty list: the presets are reached by index, and the code
        // relies on the eight being there.
        w->TabListDrap = QStringList(8);
        w->TabListRech = QStringList(8);
        w->setGeometry(20, 60, 700, 640);
        // A day later than the date saved, so a last launch on the 6th can come from nowhere but
        // the file.
        app->DateDuJour = QDateTime(QDate(2024, 5, 7), QTime(1, 0, 0));

        // False means that the file was read; true is the answer when the program goes on as at a
        // first start.
        QVERIFY(!app->PrefsCharger());
        Fncts::AinitProg = true;
        QCOMPARE(app->DateDerLaunch, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        QVERIFY(app->DejaDonne && app->AutoCheckUpdt && !Fncts::AffHelpTag);
        QCOMPARE(app->DefVolSon(-1, false), 35);
        QVERIFY(!app->DrapAlertBatch && !app->DrapVrifListRR && !app->DrapNomEncod && app->DrapFichTypeAccept);
        QCOMPARE(app->DerEltSelect, QDir(t.path()).absolutePath());
        QCOMPARE(app->FichListRR, QFileInfo(liste).absoluteFilePath());
        QCOMPARE(w->geometry().topLeft(), QPoint(30, 70));
        QCOMPARE(w->contentArea()->size(), contenu);
        QCOMPARE(w->PopupTailleTextEdField->currentIndex(), 9);
        QCOMPARE(w->PopupTailleTextListe->currentIndex(), 5);
        QVERIFY(w->CheckBoxConservDates->isChecked());
        QCOMPARE(w->CheckBoxRechRempl->isChecked(), !rules);
        QCOMPARE(w->PopupNoRegl->currentIndex(), 4);
        QCOMPARE(w->TabListRech.at(7), QStringLiteral("¬\t3\tsearch :@: 7"));
        QCOMPARE(w->TabListDrap.at(0), QStringLiteral("CI-1\tFalse\tTrue"));  // no example preset
        // cleanup does not restore this setting, and the tests that follow expect the help tags
        // on.
        Fncts::AffHelpTag = true;
        QFile::remove(fichierPrefs());
    }

    // What a damaged or hostile file gives once applied.
    void fichierAbime_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("rangListe");  // PopupNoRegl afterwards (design row 0)
        QTest::addColumn<int>("rangEd");     // PopupTailleTextEdField afterwards (design row 2)
        QTest::addColumn<bool>("aide");
        QTest::newRow("empty") << QByteArray() << 80 << 0 << 2 << true;
        // A volume outside the range is dropped, not moved to the nearest bound: 150 and -5 both
        // give 80.
        QTest::newRow("volume 150") << QByteArray("Volume Sonore :@: 150") << 80 << 0 << 2 << true;
        QTest::newRow("volume -5") << QByteArray("Volume Sonore :@: -5") << 80 << 0 << 2 << true;
        QTest::newRow("volume wrapping to 50 if cut to 16 bits") << QByteArray("Volume Sonore :@: 65586") << 80 << 0 << 2 << true;
        // Letters read as 0, which is a volume within the range, so it is taken.
        QTest::newRow("volume of letters") << QByteArray("Volume Sonore :@: abc") << 0 << 0 << 2 << true;
        // Two lines give the list row and both are out of range, one below and one above, so the
        // row stays at 0. For the size popup 11 is out of range, while the next row shows that 10
        // is accepted.
        QTest::newRow("rows out of range keep the design rows")
            << QByteArray("No Liste RR :@: -1\nTaille Texte EdField :@: 11\nNo Liste RR :@: 99999999999") << 80 << 0 << 2 << true;
        QTest::newRow("rows in range") << QByteArray("No Liste RR :@: 7\r\nTaille Texte EdField :@: 10.9") << 80 << 7 << 10 << true;
        // The stray bytes are taken out, which leaves 30 and False. The literals are split because
        // a hex escape goes on as long as hex digits follow, and 0 and a are such digits.
        QTest::newRow("invalid UTF-8 inside a line is cleaned")
            << QByteArray("Volume Sonore :@: 3\xff" "0\nAfficher HelpTag :@: F\xc3" "alse") << 30 << 0 << 2 << false;
        QTest::newRow("signature before the first key") << QByteArray("\xef\xbb\xbf" "Volume Sonore :@: 12") << 12 << 0 << 2 << true;
        // The length is passed because the text starts with NUL bytes, where a plain C string
        // would end.
        QTest::newRow("NUL bytes and junk") << QByteArray("\0\0\0:@:\n :@: \n:@: :@: x", 19) << 80 << 0 << 2 << true;
    }
    void fichierAbime() {
        QFETCH(QByteArray, texte);
        QFETCH(int, volume);
        QFETCH(int, rangListe);
        QFETCH(int, rangEd);
        QFETCH(bool, aide);
        QVERIFY(!Fenetre::ecrire(fichierPrefs(), texte).isEmpty());
        Fncts::AinitProg = false;
        w->PopupNoRegl->setCurrentIndex(0);
        w->PopupTailleTextEdField->setCurrentIndex(2);
        // Neither the default nor a value expected in the table, so a reading that leaves the
        // volume alone fails in every row.
        app->DefVolSon(50, true);
        // Damaged or even empty, the file could be read, so this does not count as a first start.
        QVERIFY(!app->PrefsCharger());
        Fncts::AinitProg = true;
        QCOMPARE(app->DefVolSon(-1, false), volume);
        QCOMPARE(w->PopupNoRegl->currentIndex(), rangListe);
        QCOMPARE(w->PopupTailleTextEdField->currentIndex(), rangEd);
        QCOMPARE(Fncts::AffHelpTag, aide);
        // No rectangle in these files: the window takes the default place.
        QCOMPARE(w->geometry().topLeft(), QPoint(20, 60));
        QVERIFY(Fenetre::messages().isEmpty());
        Fncts::AffHelpTag = true;
        QFile::remove(fichierPrefs());
    }

    // A file that cannot be read: three beeps, the internal message, read as a first start.
    void fichierIllisible() {
        // A folder under the file's name cannot be read as a file by anyone, root included, which
        // a change of permissions would not ensure.
        QVERIFY(QDir().mkdir(fichierPrefs()));
        QVERIFY(app->PrefsCharger());
        QCOMPARE(Plat::beepCount(), 3);
        const QList<Plat::DialogRecord> d = Plat::dialogRecords();
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].message, QStringLiteral("Error ! Please contact the authors.\nPrefsCharger, problem while reading file!"));
        QVERIFY(QDir().rmdir(fichierPrefs()));
    }

    // The file's size is capped: a larger one is a failed read, left as it is at the quit too.
    void fichierTropGros_data() {
        QTest::addColumn<qint64>("taille");
        QTest::addColumn<bool>("lu");
        // The limit itself is still accepted; one byte more is refused.
        QTest::newRow("at the limit") << Prefs::kMaxFileBytes << true;
        QTest::newRow("one byte over") << Prefs::kMaxFileBytes + 1 << false;
    }
    void fichierTropGros() {
        QFETCH(qint64, taille);
        QFETCH(bool, lu);
        QByteArray texte("Volume Sonore :@: 33\r\nAfficher HelpTag :@: False\r\n");
        // Spaces fill the file up to the exact size. They form a last line without a key, so the
        // two settings before them keep their meaning.
        texte.append(taille - texte.size(), ' ');
        QVERIFY(!Fenetre::ecrire(fichierPrefs(), texte).isEmpty());
        Fncts::AinitProg = false;
        app->DefVolSon(50, true);
        QCOMPARE(app->PrefsCharger(), !lu);
        Fncts::AinitProg = true;
        // The volume was 50 before the reading: 33 comes from the file, and 80 shows that a
        // refused file gives the defaults instead of keeping the old state.
        QCOMPARE(app->DefVolSon(-1, false), lu ? 33 : 80);
        QCOMPARE(Fncts::AffHelpTag, !lu);
        QCOMPARE(Plat::beepCount(), lu ? 0 : 3);
        const QList<Plat::DialogRecord> d = Plat::dialogRecords();
        QCOMPARE(d.size(), lu ? 0 : 1);
        if (!lu) QCOMPARE(d[0].message, QStringLiteral("Error ! Please contact the authors.\nPrefsCharger, problem while reading file!"));

        // The quit: a file that was read is replaced by the settings, the other one is kept.
        app->PrefsSauver();
        // The count stays at the 3 of the reading, so the save that leaves the file alone does not
        // report it a second time.
        QCOMPARE(Plat::beepCount(), lu ? 0 : 3);
        // The file with the settings is far from the size made up above, so an equal size means it
        // was not replaced.
        QCOMPARE(QFileInfo(fichierPrefs()).size() == taille, !lu);
        if (!lu) QCOMPARE(Fenetre::lire(fichierPrefs()), texte);
        Fncts::AffHelpTag = true;
        QFile::remove(fichierPrefs());
    }

    // Presets too large for the reader are not written: the file keeps what it had.
    void ecritureTropGrosse() {
        Fenetre::ecrire(fichierPrefs(), "ancien");
        // The division drops at most 7 characters and the eight presets add 8, so together they
        // pass the limit by at least one, before the keys are counted.
        const QString gros(Prefs::kMaxFileBytes / 8 + 1, u'x');
        const QStringList avant = w->TabListRepl;
        for (int k = 0; k < 8; ++k) w->TabListRepl[k] = gros;
        app->PrefsSauver();
        // Put back before the checks, because a check that fails leaves the function and the other
        // tests would inherit the huge presets.
        w->TabListRepl = avant;
        QCOMPARE(Plat::beepCount(), 3);
        QCOMPARE(Plat::dialogRecords().value(0).message,
                 QStringLiteral("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"));
        // The size is found too large before the old contents are given up.
        QCOMPARE(Fenetre::lire(fichierPrefs()), QByteArray("ancien"));
        QFile::remove(fichierPrefs());
    }

    // A file the writer cannot replace is left as it was, for root too.
    void ecritureImpossible_data() {
        QTest::addColumn<QString>("cible");
        QTest::newRow("a folder in its place") << "dossier";
        QTest::newRow("read-only") << "lecture seule";
        QTest::newRow("another hard link to it") << "lien dur";
    }
    void ecritureImpossible() {
        QFETCH(QString, cible);
        const QString autre = base_.filePath(QStringLiteral("autre nom"));
        if (cible == u"dossier") {
            QVERIFY(QDir().mkdir(fichierPrefs()));
        } else {
            Fenetre::ecrire(fichierPrefs(), "ancien");
            // Root can open a read-only file for writing, so the writer cannot rely on the system
            // to refuse.
            if (cible == u"lecture seule") QVERIFY(QFile::setPermissions(fichierPrefs(), QFileDevice::ReadOwner));
            else QVERIFY(::link(QFile::encodeName(fichierPrefs()).constData(), QFile::encodeName(autre).constData()) == 0);
        }
        app->PrefsSauver();
        QCOMPARE(Plat::beepCount(), 3);
        const QList<Plat::DialogRecord> d = Plat::dialogRecords();
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].message, QStringLiteral("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"));
        // A folder has no text to compare, so this case ends here once the folder is seen to be in
        // place.
        if (cible == u"dossier") {
            QVERIFY(QFileInfo(fichierPrefs()).isDir());
            QVERIFY(QDir().rmdir(fichierPrefs()));
            return;
        }
        QFile f(fichierPrefs());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("ancien"));
        QVERIFY(QFile::remove(fichierPrefs()));
        // The second name exists in the hard link case alone; in the read-only case the removal
        // fails and its result is not needed.
        QFile::remove(autre);
    }

    void dossierDisparu() {
        QTemporaryDir t;
        Fncts::setDossierAppDataTest(t.path());
        QVERIFY(Fncts::DefDossAppDataPref());
        // The folder goes while its path stays set, as when the user deletes it during a run. The
        // save must neither make it again nor report anything.
        QVERIFY(QDir(Fncts::DossierPref).removeRecursively());
        app->PrefsSauver();
        QVERIFY(!QFileInfo::exists(Fncts::DossierPref));
        QCOMPARE(Plat::beepCount(), 0);
        QVERIFY(Plat::dialogRecords().isEmpty());
    }

    void valeursVides() {
        app->DerEltSelect.clear();
        // This path is set but no such file exists, so its line is written with an empty value,
        // like that of the cleared location.
        app->FichListRR = base_.filePath(QStringLiteral("deleted list.txt"));
        app->PrefsSauver();
        QCOMPARE(valeur(QStringLiteral("Dernier Elt Ouvert")), QString());
        QCOMPARE(valeur(QStringLiteral("Fichier ListeRR")), QString());
        app->FichListRR.clear();
        QFile::remove(fichierPrefs());
    }

    // ---- The Preferences dialog -------------------------------------------------------

    // The note under "Accepter tout type de fichier" shows all its lines in this platform's
    // font, and nothing of the dialog lies over it or falls outside the dialog.
    void noteLisible() {
        WinPrefs* d = WinPrefs::instance();
        QLabel* note = d->StTextPref1;
        QVERIFY(note->wordWrap());
        QCOMPARE(note->font().pointSize(), 10);
        const QRect dedans = note->contentsRect();
        // The text is wrapped at the label's inner width with practically no limit of height,
        // which gives the height it needs in this font, to be compared with the height it has.
        const QRect texte = note->fontMetrics().boundingRect(QRect(0, 0, dedans.width(), QWIDGETSIZE_MAX),
                                                             Qt::TextWordWrap, note->text());
        QVERIFY2(texte.height() <= dedans.height(), qPrintable(QStringLiteral("%1 > %2").arg(texte.height()).arg(dedans.height())));
        QVERIFY(texte.width() <= dedans.width());
        QCOMPARE(note->geometry().topLeft(), QPoint(40, 130));
        QCOMPARE(note->width(), 380);
        // Children of children are placed relative to their own parent, so their geometry could
        // not be compared with the note's. Hidden widgets are left out because they cover nothing.
        for (QWidget* c : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c == note || c->isHidden()) continue;
            QVERIFY2(!c->geometry().intersects(note->geometry()), qPrintable(c->objectName()));
            QVERIFY2(d->rect().contains(c->geometry()), qPrintable(c->objectName()));
        }
    }

    void dialogueControles() {
        WinPrefs* d = WinPrefs::instance();
        // The second call gives the same dialog, not another one.
        QCOMPARE(WinPrefs::instance(), d);
        QCOMPARE(d->windowTitle(), Localisation::WinPref_Title());
        // The design's 440 x 319, taller by what the note needs beyond its design height.
        const int ecart = d->StTextPref1->height() - 26;
        // The controls below the note move down by this amount, so it is added to the slider's top
        // and to the dialog's height. CheckBoxNomEncod stands above the note and keeps its design
        // place.
        QVERIFY(ecart >= 0);
        QCOMPARE(d->size(), QSize(440, 319 + ecart));
        // The title bar offers no buttons, which leaves closing to the dialog's own OK and cancel.
        QVERIFY(!(d->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(d->PushButtOk->isDefault());
        QCOMPARE(d->PushButtOk->text(), Localisation::Btn_Ok());
        QCOMPARE(d->findChild<QCheckBox*>(QStringLiteral("CheckBoxFileType"))->toolTip(), Localisation::ChBoxFileType_HT());
        QCOMPARE(d->CheckBoxAlertBatch->toolTip(), Localisation::ChBoxAlertBatch_HT());
        QCOMPARE(d->CheckBoxNomEncod->text(), Localisation::ChBoxNomEncod());
        QCOMPARE(d->CheckBoxNomEncod->geometry(), QRect(20, 78, 400, 20));
        QCOMPARE(d->SliderVol->geometry(), QRect(280, 172 + ecart, 140, 23));  // lowered 2 pixels at the opening
        QCOMPARE(d->SliderVol->pageStep(), 20);
        QCOMPARE(d->LabBlockUI.size(), 2);
        QVERIFY(d->LabBlockUI.at(0)->isHidden() && d->LabBlockUI.at(1)->isHidden());
        // The dialog turns the menus off from its creation, even before it is shown modally.
        QVERIFY(!Fncts::DrapMenu);

        QStringList ordre;
        QWidget* c = d->CheckBoxAlertBatch;
        for (int i = 0; i < 9; ++i) {
            ordre << c->objectName();
            // The focus chain also runs through widgets that the Tab key does not stop at, so
            // these are passed over. The ninth stop found is the control just before the first in
            // the circle.
            do c = c->nextInFocusChain();
            while (!(c->focusPolicy() & Qt::TabFocus));
        }
        QCOMPARE(ordre, QStringList({"CheckBoxAlertBatch", "CheckBoxVrifListRR", "CheckBoxFileType", "CheckBoxAutoUpdt",
                                     "PushButtAnnuler", "PushButtOk", "CheckBoxAffHlpTg", "SliderVol", "CheckBoxNomEncod"}));
    }

    void dialogueEmplacement_data() {
        QTest::addColumn<QRect>("principale");
        QTest::addColumn<int>("ecran");
        QTest::addColumn<QPoint>("attendu");
        // The dialog is 440 wide: 100 + (660 - 440) / 2 = 210 across, and 30 below the window's
        // top at 50 makes 80.
        QTest::newRow("centred") << QRect(100, 50, 660, 600) << 1920 << QPoint(210, 80);
        // (661 - 440) / 2 is 110.5, cut to 110, so the position is the same as in the row above.
        QTest::newRow("half pixel cut") << QRect(100, 50, 661, 600) << 1920 << QPoint(210, 80);
        // Centred it would stand at -500 + 110 = -390, which is raised to 0.
        QTest::newRow("kept right of 0") << QRect(-500, 50, 660, 600) << 1920 << QPoint(0, 80);
        // Centred it would stand at 1700 + 110 = 1810. The last position that keeps 440 pixels on
        // the display is 1920 - 440 = 1480.
        QTest::newRow("kept left of the display's edge") << QRect(1700, 50, 660, 600) << 1920 << QPoint(1480, 80);
    }
    void dialogueEmplacement() {
        QFETCH(QRect, principale);
        QFETCH(int, ecran);
        QFETCH(QPoint, attendu);
        // The display and the main window have to be set before instance(), because the dialog
        // takes its place when it is created.
        Plat::setFakeScreenSize(QSize(ecran, 1080));
        w->setGeometry(principale);
        QCOMPARE(WinPrefs::instance()->geometry().topLeft(), attendu);
    }

    void dialogueOk() {
        // The settings start as the opposite of what the hook chooses, so each check after the OK
        // sees a change.
        app->DrapAlertBatch = true;
        app->DrapVrifListRR = true;
        app->DrapNomEncod = false;
        app->DrapFichTypeAccept = false;
        app->AutoCheckUpdt = false;
        app->DefVolSon(80, true);
        Fncts::AffHelpTag = true;
        Fenetre::regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
        const QString src = w->PopupEncodSrc->currentText();
        const QString nomInternet = app->EncodFich.value(w->PopupEncodSrc->currentIndex()).internetName();
        // The two names of the encoding must differ, otherwise the checks on the rule list could
        // not tell which one is shown.
        QVERIFY(!nomInternet.isEmpty() && nomInternet != src);
        const QString bulle = w->PopupNoRegl->toolTip();
        QVERIFY(!bulle.isEmpty());

        // ShowModal blocks until the dialog is closed, so the hook is what works the controls
        // meanwhile.
        WinPrefs::setTestHook([](WinPrefs* d) {
            d->CheckBoxAlertBatch->setChecked(false);
            d->CheckBoxVrifListRR->setChecked(false);
            d->CheckBoxNomEncod->setChecked(true);
            d->CheckBoxFileType->setChecked(true);
            d->CheckBoxAutoUpdt->setChecked(true);
            d->SliderVol->setValue(35);
            d->CheckBoxAffHlpTg->setChecked(false);
            // Return goes to the default button, which is OK.
            QTest::keyClick(d, Qt::Key_Return);
        });
        WinPrefs::instance()->ShowModal();
        QVERIFY(!WinPrefs::existing());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!app->DrapAlertBatch && !app->DrapVrifListRR && app->DrapNomEncod && app->DrapFichTypeAccept);
        QVERIFY(app->AutoCheckUpdt);
        QCOMPARE(app->DefVolSon(-1, false), 35);
        QVERIFY(!Fncts::AffHelpTag);
        // The choice of names takes effect at once, in the list on screen and in the texts kept
        // beside it.
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 0, 1), nomInternet);
        QCOMPARE(w->ThLBoxRech.at(0), nomInternet);
        QCOMPARE(w->PopupNoRegl->toolTip(), QString());  // the main window's help tags went

        // Unticked again in a later showing: the names the popups show.
        WinPrefs::setTestHook([](WinPrefs* d) {
            d->CheckBoxNomEncod->setChecked(false);
            d->CheckBoxAffHlpTg->setChecked(true);
            d->PushButtOk->click();
        });
        WinPrefs::instance()->ShowModal();
        QCOMPARE(RuleCells::textAt(w->ListBoxRechRempl, 0, 1), src);
        QVERIFY(Fncts::AffHelpTag);
        // The texts of the help tags come back as they were, so switching them off does not lose
        // them.
        QCOMPARE(w->PopupNoRegl->toolTip(), bulle);
    }

    void dialogueAnnuler() {
        app->DrapAlertBatch = true;
        app->DefVolSon(60, true);
        Fncts::AffHelpTag = true;
        WinPrefs* d = WinPrefs::instance();
        QCOMPARE(d->SliderVol->value(), 60);
        QCOMPARE(d->SliderVol->toolTip(), QStringLiteral("60"));
        d->CheckBoxAlertBatch->setChecked(false);
        d->SliderVol->setValue(35);
        QCOMPARE(d->SliderVol->toolTip(), QStringLiteral("35"));
        // The slider changes its own help tag at once, but the application's volume waits for an
        // OK.
        QCOMPARE(app->DefVolSon(-1, false), 60);
        // The help-tag box previews in the dialog only.
        d->CheckBoxAffHlpTg->setChecked(false);
        QCOMPARE(d->CheckBoxFileType->toolTip(), QString());
        // The box switches the dialog's tags as a preview, while the program's setting and the
        // main window wait for the OK.
        QVERIFY(Fncts::AffHelpTag);
        d->CheckBoxAffHlpTg->setChecked(true);
        QCOMPARE(d->CheckBoxFileType->toolTip(), Localisation::ChBoxFileType_HT());

        // Escape counts as the cancel button: the dialog goes and the changes with it.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!WinPrefs::existing());
        QVERIFY(app->DrapAlertBatch);
        QCOMPARE(app->DefVolSon(-1, false), 60);
        QVERIFY(Fncts::DrapMenu);
        // A new showing starts from the settings again.
        QVERIFY(WinPrefs::instance()->CheckBoxAlertBatch->isChecked());
    }

    void dialogueRefuseDeFermer() {
        Fncts::DrapMenu = true;
        WinPrefs* d = WinPrefs::instance();
        // Close is refused with a beep as long as neither button has been used; the dialog stays
        // and the menus stay off.
        QVERIFY(!d->Close());
        QCOMPARE(Plat::beepCount(), 1);
        QCOMPARE(WinPrefs::existing(), d);
        QVERIFY(!Fncts::DrapMenu);
        d->PushButtAnnuler->click();
        QVERIFY(Fncts::DrapMenu);
    }

    // ---- Closing the main window ------------------------------------------------------

    void fermetureRefusee_data() {
        QTest::addColumn<bool>("lot");
        QTest::addColumn<int>("reponse");
        QTest::addColumn<bool>("arret");
        QTest::addColumn<int>("bips");
        QTest::newRow("batch, go on") << true << 1 << false << 1;
        QTest::newRow("batch, stop") << true << 2 << true << 1;
        // No answer is queued in this row because no question is asked: a busy interface refuses
        // the close with a beep.
        QTest::newRow("interface busy") << false << 0 << false << 1;
    }
    void fermetureRefusee() {
        QFETCH(bool, lot);
        QFETCH(int, reponse);
        QFETCH(bool, arret);
        QFETCH(int, bips);
        Fncts::ArretUrg = false;
        if (lot) w->EncodEnCours = true;
        else Fncts::DrapMenu = false;
        if (reponse) Plat::queueDialogAnswer(reponse);
        // An accepted close stores the settings shown in the current preset. The text is kept to
        // show that a refused one does not.
        const QString avant = w->TabListDrap.at(w->PopupNoRegl->currentIndex());
        QVERIFY(!w->close());
        QCOMPARE(Fenetre::messages().size(), lot ? 1 : 0);
        if (lot) QCOMPARE(Fenetre::messages().at(0).message, Localisation::Txt_EncodEnCours());
        // Brought to a plain bool so that both sides of the comparison have the same type.
        QCOMPARE(bool(Fncts::ArretUrg), arret);
        QCOMPARE(Plat::beepCount(), bips);
        QVERIFY(!app->DrapOkQuit);
        QVERIFY(!w->TimerQuit->isActive());
        QVERIFY(!QFile::exists(fichierPrefs()));
        QCOMPARE(w->TabListDrap.at(w->PopupNoRegl->currentIndex()), avant);
        // reglerPrets does not touch this flag, and a stop left set would reach the tests that
        // follow.
        Fncts::ArretUrg = false;
    }

    void fermetureAcceptee_data() {
        QTest::addColumn<bool>("demarre");
        QTest::newRow("after a full start") << true;
        QTest::newRow("start-up not complete") << false;
    }
    void fermetureAcceptee() {
        QFETCH(bool, demarre);
        Fncts::AinitProg = false;
        w->PopupNoRegl->setCurrentIndex(2);
        // Emptied so that the text found after the close can only have been stored by the close
        // itself.
        w->TabListDrap[2].clear();
        Fncts::AinitProg = demarre;
        // Even an accepted close leaves the window open for now and gives false; the end of the
        // program comes later, through TimerQuit.
        QVERIFY(!w->close());
        QVERIFY(!w->TabListDrap.at(2).isEmpty());  // the settings shown went into preset 3
        // If the start-up was not complete, the settings may be half filled in, so nothing is
        // written over the user's file.
        QCOMPARE(QFile::exists(fichierPrefs()), demarre);
        if (demarre) {
            // The row is stored counting from 0 while the keys count from 1, so row 2 goes with
            // the key No3.
            QCOMPARE(valeur(QStringLiteral("No Liste RR")), QStringLiteral("2"));
            QCOMPARE(valeur(QStringLiteral("Drapx RhRp No3")), w->TabListDrap.at(2));
        }
        QVERIFY(app->DrapOkQuit && !Fncts::AinitProg && !Fncts::DrapMenu);
        QVERIFY(w->TimerQuit->isActive() && w->TimerQuit->isSingleShot());
        QVERIFY(Plat::dialogRecords().isEmpty());
        QCOMPARE(Plat::beepCount(), 0);
        w->TimerQuit->stop();
        QFile::remove(fichierPrefs());
        // Taken as during start-up again, so that the row can be put back for the next test;
        // cleanup then restores the flag.
        Fncts::AinitProg = false;
        w->PopupNoRegl->setCurrentIndex(0);
    }

    void reglesDeQuit() {
        // A quit before any accepted close becomes a close of the window a moment later.
        QVERIFY(w->Event_CancelClosing(true));
        QVERIFY(w->TimerQuit->isActive());
        // The quit is refused for now and the flag stays clear, since the close that the timer
        // brings still has to pass the usual rules.
        QVERIFY(!app->DrapOkQuit);
        w->TimerQuit->stop();
        // Once accepted, the quit lets the window go; a close of the window alone is reported.
        app->DrapOkQuit = true;
        QVERIFY(!w->Event_CancelClosing(true));
        QVERIFY(Plat::dialogRecords().isEmpty());
        // False lets the window go here too; the message reports that it closed without a quit of
        // the application.
        QVERIFY(!w->Event_CancelClosing(false));
        QCOMPARE(Plat::dialogRecords().size(), 1);
        QCOMPARE(Plat::dialogRecords().at(0).message,
                 QStringLiteral("Error ! Please contact the authors.\nThe application should be quitting!"));
        // Put back for the next test, which may close the window and count on a quit that has not
        // been accepted.
        app->DrapOkQuit = false;
    }

    // A whole run in a process of its own: opened, closed, quit with 0 and the file written.
    void quitterLeProgramme() {
        QTemporaryDir t;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // main looks for this variable and, when it is set, runs the program instead of the tests;
        // otherwise the child would run the tests again and start children of its own.
        env.insert(QStringLiteral("ORV_PREFS_RUN"), t.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(p.waitForFinished(120000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString f = QDir(t.path()).filePath(kDatas + QStringLiteral("/Orvandel Prefs.txt"));
        QVERIFY(QFile::exists(f));
        // One CR LF for each of the 42 lines, so the file was written to its end.
        QCOMPARE(QString::fromUtf8(Fenetre::lire(f)).count(QStringLiteral("\r\n")), 42);
    }
};

// The child run of quitterLeProgramme: the program's own way from the opening to its end.
static int executionComplete(int argc, char** argv, const QString& dossier) {
    QApplication a(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Plat::setTestMode(true);
    // Both this and the test mode have to be set before the opening, which reads the preferences
    // from that folder.
    Fncts::setDossierAppDataTest(dossier);
    WinMain* w = Fenetre::ouvrir();
    // The close waits until exec has started: the quit timer that it sets needs a running event
    // loop.
    QTimer::singleShot(0, w, [w] { w->close(); });
    const int code = QApplication::exec();
    // Widgets have to be destroyed before the QApplication, which goes at the end of this
    // function.
    delete w;
    return code;
}

int main(int argc, char** argv) {
    // Read before an application object exists, because each of the two ways makes its own and a
    // process may hold one at a time.
    const QString dossier = qEnvironmentVariable("ORV_PREFS_RUN");
    if (!dossier.isEmpty()) return executionComplete(argc, argv, dossier);
    QApplication a(argc, argv);
    // Sends Qt's standard locations to test folders, away from the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    Plat::setTestMode(true);
    TestPrefsWindow tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_prefs_window.moc"
