// One file in the real window: opened (by dialog or by a drop on the file box), previewed
// with its mark, and saved under a chosen name; scripted dialogs, real files.
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/filetypes.h"
#include "engine/conversion.h"
#include "app/localisation.h"
#include "app/paths.h"
#include "mainwindow/canvas.h"
#include "menus/menubar1.h"
#include "settings/fenetre.h"
#include "testfiles.h"
#include "testwindow.h"

using namespace Fenetre;

namespace {

// The marks the window shows: nothing would change, something would change, and a text that was
// not valid in its source or that the destination cannot hold.
const QString kEgal = QStringLiteral("=");
const QString kDiff = QStringLiteral("\u2260");
const QString kInval = QStringLiteral("#");

// A message shown with its explanation beneath, as the message dialog puts them.
QString avecExplication(const QString& message, const QString& explanation) {
    return message + QStringLiteral("\r\n \r\n") + explanation;
}

// Keeps a file from being replaced, whoever runs the test (root ignores permissions).
class Fige {
public:
    // An ordinary user is stopped by leaving the owner read permission alone. Root is not, so the
    // immutable attribute is set instead, which may be refused; ok() then stays false and the test
    // is skipped.
    explicit Fige(const QString& file) : file_(file) {
        if (::geteuid() != 0) {
            ok_ = QFile::setPermissions(file, QFileDevice::ReadOwner);
            perm_ = ok_;
            return;
        }
        ok_ = immuable(true);
    }
    // Undoes whichever lock was set, and nothing if none was. It has to run before cleanup()
    // deletes the temporary folder, since an immutable file cannot be removed.
    ~Fige() {
        if (perm_) QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else if (ok_) immuable(false);
    }
    bool ok() const { return ok_; }

private:
    bool immuable(bool on) { return TestFiles::setImmutable(file_, on); }
    QString file_;
    // perm_ remembers which of the two locks was used, so that the destructor undoes that one; ok_
    // tells whether either took hold.
    bool ok_ = false, perm_ = false;
};

}  // namespace

// The window is opened once and shared, while init() gives each test a fresh folder and an empty
// state. A test sets encodings, line endings and rules with regler, writes a real file with
// ecrire, queues the answers the dialogs will get, then calls ActOuvrF or ActSauvF. Answers must
// be queued before the call that asks for them; what was shown, asked and beeped is read
// afterwards from the Plat records.
class TestPreviewWinMain : public QObject {
    Q_OBJECT
    WinMain* w = nullptr;
    // One folder for each test and each data row, so the same file names can be used again. p() is
    // valid only between init() and cleanup().
    QTemporaryDir* dir = nullptr;
    QString p(const QString& name) const { return dir->filePath(name); }

private slots:
    // The menu handlers are installed here because rulesBringInWhatTheSourceLacks runs Sort and
    // Check through HandleMenu.
    void initTestCase() {
        w = ouvrir();
        QVERIFY(w);
        // The rule list's Sort and Check, from the menu, redo the preview.
        App::instance()->MenuBar = MenuBar1::instance();
        ApplicationAddMenuHandlers();
        // While DrapMenu is false the window counts as busy and refuses a drop with a beep, as
        // dropWhileBusy shows, so the tests wait for it to become true.
        QTRY_VERIFY(Fncts::DrapMenu);
    }
    void init() {
        TestWindow::freshFakes();
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        App::instance()->DrapFichTypeAccept = false;
        // The window keeps its text, current file and save folder from the test before. They are
        // emptied before regler, whose settings change redoes the preview from the text held.
        w->TexteFichier = EncText{};
        w->FichActuel.clear();
        w->DerDossSauv.clear();
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"));
        // Cleared a second time because setting the popups can leave records of its own, which a
        // test counting sounds, beeps or dialogs would take for its own.
        TestWindow::freshFakes();
    }
    void cleanup() {
        delete dir;
        dir = nullptr;
    }

    // The eof column is the row of the line-ending popup: 0 leaves the endings as they are, 1
    // makes them LF. The pouet column tells whether cleaning the text should be heard.
    void open_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<int>("eof");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pouet");
        QTest::newRow("nothing to change") << QByteArray("abc\n") << "WindowsANSI" << "WindowsANSI" << 0 << kEgal
                                           << "abc\n" << false;
        QTest::newRow("ASCII to another encoding") << QByteArray("abc\n") << "WindowsANSI" << "UTF8" << 0 << kDiff
                                                   << "abc\n" << false;
        QTest::newRow("empty file, other encodings") << QByteArray() << "WindowsANSI" << "UTF8" << 0 << kEgal << ""
                                                     << false;
        // The text area shows CR LF as a plain line break anyway, so the text column would be the
        // same without the conversion; the mark is what proves it.
        QTest::newRow("line endings converted") << QByteArray("a\r\nb") << "WindowsANSI" << "WindowsANSI" << 1
                                                << kDiff << "a\nb" << false;
        // Byte 9C tells windows-1252 from Latin-1: it is œ (U+0153) in the first and a control
        // character in the second.
        QTest::newRow("windows-1252 read as such") << QByteArray("\xC9t\xE9 \x9C") << "WindowsANSI" << "UTF8" << 0
                                                   << kDiff << "\u00C9t\u00E9 \u0153" << false;
        // FF occurs nowhere in valid UTF-8, so it is dropped and "ab" remains. The literal is
        // split because the b would otherwise be read as part of the hexadecimal escape.
        QTest::newRow("invalid byte cleaned") << QByteArray("a\xFF" "b") << "UTF8" << "UTF8" << 0 << kInval << "ab"
                                              << true;
    }
    void open() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(int, eof);
        QFETCH(QString, mark);
        QFETCH(QString, text);
        QFETCH(bool, pouet);
        regler(w, src, dest, eof);
        // The settings change just made may have played a sound; from here on the records hold
        // what the opening alone does.
        Plat::clearSoundRecords();
        const QString f = ecrire(p(QStringLiteral("in.txt")), bytes);
        w->ActOuvrF(f);
        QCOMPARE(marque(w), mark);
        QCOMPARE(apercu(w), text);
        QCOMPARE(w->StTextLire(w->StaticTextFichier->text()), Fncts::S_AbsPath_f(f, true));
        // The sound is expected only if x_Pouet::Pouet() returns true, so the row also passes
        // where that call returns false.
        QCOMPARE(sons().contains(QStringLiteral("Pouet")), pouet && x_Pouet::Pouet());
        // A successful opening moves three things together: the window's current file, the
        // application's last selected item and the save folder, which becomes the folder of the
        // file.
        QCOMPARE(w->FichActuel, f);
        QCOMPARE(App::instance()->DerEltSelect, f);
        QCOMPARE(w->DerDossSauv, dir->path());
        QVERIFY(messages().isEmpty());
    }

    // A read failure empties the preview and forgets the file shown before it, as before the
    // first file: a save then offers the empty text under the default name, never over it.
    void openFailure() {
        // A good file is opened first so that there is a text, a mark, a name and a save folder
        // for the failure to wipe out.
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
        const QString good = ecrire(p(QStringLiteral("good.txt")), "abc");
        w->ActOuvrF(good);
        QCOMPARE(marque(w), kDiff);
        // A folder with a text extension cannot be read as a file by any user, root included,
        // unlike a file whose permissions are taken away.
        QDir().mkdir(p(QStringLiteral("folder.txt")));
        w->ActOuvrF(p(QStringLiteral("folder.txt")));
        const auto m = messages();
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].message, Localisation::Txt_ErreurLectFich());
        QCOMPARE(m[0].buttons.value(0), Localisation::Btn_Ok());
        QCOMPARE(m[0].icon, 1);
        QCOMPARE(Plat::beepCount(), 1);
        QCOMPARE(apercu(w), QString());
        QCOMPARE(w->StTextLire(w->StaticTextFichier->text()), Localisation::Txt_Attente());
        QCOMPARE(marque(w), kEgal);
        QCOMPARE(w->FichActuel, QString());
        QCOMPARE(w->DerDossSauv, QString());
        QVERIFY(w->TexteFichier.bytes.isEmpty());

        Plat::resetFakes();
        Plat::queueDialogAnswer(2);  // "Enregistrer" the unchanged (empty) text; the dialog cancelled
        w->ActSauvF();
        const auto all = Plat::dialogRecords();
        // The question about the unchanged text, then the save dialog, and nothing else. With no
        // file answer queued the dialog counts as cancelled.
        QCOMPARE(all.size(), 2);  // no internal report
        QCOMPARE(all[0].message, Localisation::Txt_FichPasModif());
        QCOMPARE(all[1].kind, Plat::DialogKind::Save);
        QCOMPARE(QFileInfo(all[1].path).fileName(), QStringLiteral("ReEncod.txt"));
        // The file shown before the failure keeps its contents: the empty text was offered under
        // the default name, not under this one.
        QCOMPARE(lire(good), QByteArray("abc"));
    }

    void openDialog_data() {
        QTest::addColumn<bool>("anyPref");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("text types") << false << false << false;
        QTest::newRow("any type by preference") << true << false << false;
        QTest::newRow("any type with Ctrl") << false << true << false;
        QTest::newRow("cancelled") << false << false << true;
    }
    void openDialog() {
        QFETCH(bool, anyPref);
        QFETCH(bool, ctrl);
        QFETCH(bool, cancel);
        // This first file serves twice: its folder is where the dialog must start, and its text
        // and name are what a cancelled dialog must leave in place.
        const QString before = ecrire(p(QStringLiteral("before.txt")), "old");
        w->ActOuvrF(before);
        const QString markBefore = marque(w);
        App::instance()->DrapFichTypeAccept = anyPref;
        Plat::setFakeKeys(false, ctrl, false);
        const QString f = ecrire(p(QStringLiteral("chosen.bin")), "new");
        Plat::clearDialogRecords();
        // An empty path is how a cancelled file dialog answers.
        Plat::queueFileAnswer(cancel ? QString() : f);
        w->ActOuvrF(QString());
        const auto d = dialogues(Plat::DialogKind::Open);
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].title, Localisation::Txt_SelectFichAreEncod());
        QCOMPARE(d[0].path, dir->path());  // the folder of the last opened item
        const bool any = anyPref || ctrl;
        // An empty filter list lets any type be picked. The preference and the Ctrl key have the
        // same effect, and either one is enough.
        QCOMPARE(d[0].filter, any ? QStringList() : FileTypes::FilterExtensions(FileTypes::Text(FileTypes::QuasiText())));
        QCOMPARE(apercu(w), cancel ? QStringLiteral("old") : QStringLiteral("new"));
        QCOMPARE(w->FichActuel, cancel ? before : f);
        // The encodings are the same on both sides from init(), so the old and the new text have
        // the same mark, whether or not the dialog was cancelled.
        QCOMPARE(marque(w), markBefore);
    }

    // Save As with the dates kept gives the new file the modification time of the file read,
    // to the nanosecond (a time rounded to the millisecond makes other tools see a change).
    void saveKeepsDateToTheNanosecond() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
        const QString in = ecrire(p(QStringLiteral("dated.txt")), QByteArray("\xe9t\xe9"));
        // The access time is left alone; the modification time gets 987654321 ns past the second.
        // Rounded to the millisecond it would come back as 987000000, and the last comparison
        // would fail.
        const timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 987654321}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(in).constData(), times, 0) == 0);
        w->CheckBoxConservDates->setChecked(true);
        w->ActOuvrF(in);
        Plat::resetFakes();
        const QString out = p(QStringLiteral("dated-out.txt"));
        Plat::queueFileAnswer(out);
        w->ActSauvF();
        // Unticked before the checks: a failed check returns at once, and the shared window would
        // keep the dates in the tests that follow.
        w->CheckBoxConservDates->setChecked(false);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(out).constData(), &st) == 0);
        QCOMPARE(st.st_mtim.tv_sec, times[1].tv_sec);
        QCOMPARE(st.st_mtim.tv_nsec, times[1].tv_nsec);
    }

    // Saving: the dialogs asked, what is written where, and what is left alone.
    void save_data() {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("question");   // answer to "save anyway?"; -1: not asked
        QTest::addColumn<QString>("target");  // "new", "cancel", "file", "folder", "locked", "read-only", "dangling"
        QTest::addColumn<QString>("message"); // the message after the save dialog; empty: none
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<int>("replace");     // answer to the save dialog's "replace?"; -1: not asked

        // The same text in both encodings: É and é take one byte each in windows-1252 and two in
        // UTF-8, so 5 bytes become 7. The CR LF goes through unchanged.
        const QByteArray ansi("\xC9t\xE9\r\n");
        const QByteArray utf8("\xC3\x89t\xC3\xA9\r\n");
        const QString imposs = Localisation::Txt_Rempl_Imposs(), ecrit = Localisation::Txt_ErreurEcritFich();
        QTest::newRow("converted, new file") << "UTF8" << ansi << -1 << "new" << "" << utf8 << -1;
        QTest::newRow("converted, replaces a file") << "UTF8" << ansi << -1 << "file" << "" << utf8 << 1;
        // The replace question takes 1 for yes, 2 for no and 0 for escape. The last two leave the
        // old contents and bring no message.
        QTest::newRow("replacing refused") << "UTF8" << ansi << -1 << "file" << "" << QByteArray() << 2;
        QTest::newRow("replacing escaped") << "UTF8" << ansi << -1 << "file" << "" << QByteArray() << 0;
        // Same encoding on both sides, so nothing changed and the question comes first: 1 declines
        // and no save dialog opens, 2 goes on to it.
        QTest::newRow("unchanged, not saved") << "WindowsANSI" << ansi << 1 << "new" << "" << QByteArray() << -1;
        QTest::newRow("unchanged, saved anyway") << "WindowsANSI" << ansi << 2 << "new" << "" << ansi << -1;
        QTest::newRow("unchanged, saved anyway over a file") << "WindowsANSI" << ansi << 2 << "file" << "" << ansi << 1;
        QTest::newRow("save dialog cancelled") << "UTF8" << ansi << -1 << "cancel" << "" << QByteArray() << -1;
        // A folder in the way brings no replace question, hence -1, and the save then ends with
        // the message that the target cannot be replaced.
        QTest::newRow("target is a folder") << "UTF8" << ansi << -1 << "folder" << imposs << QByteArray() << -1;
        // The user has agreed to replace the file, answer 1, before the save finds that it cannot;
        // the next row goes the same way with a file that is merely read-only.
        QTest::newRow("target cannot be replaced") << "UTF8" << ansi << -1 << "locked" << imposs << QByteArray() << 1;
        QTest::newRow("target read-only, for root too") << "UTF8" << ansi << -1 << "read-only" << imposs << QByteArray() << 1;
        // The link itself exists but the file it names does not. There is nothing to ask about
        // replacing, and the save must neither follow the link nor put a file in its place.
        QTest::newRow("target a link that leads nowhere") << "UTF8" << ansi << -1 << "dangling" << imposs << QByteArray() << -1;
        // The replace question is answered yes before the text is encoded, yet the old file must
        // survive. The message names É, the first character ASCII lacks, though é further on is
        // lacking too.
        QTest::newRow("destination cannot hold the text")
            << "ASCII" << ansi << -1 << "file"
            << avecExplication(Localisation::Txt_ErreurEncodFich(), QStringLiteral("Le caractère « É » (U+00C9) de la ligne 1 n'existe pas dans l'encodage de destination."))
            << QByteArray() << 1;
    }
    void save() {
        QFETCH(QString, dest);
        QFETCH(QByteArray, bytes);
        QFETCH(int, question);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(QByteArray, written);
        QFETCH(int, replace);
        regler(w, QStringLiteral("WindowsANSI"), dest);
        w->ActOuvrF(ecrire(p(QStringLiteral("data.csv")), bytes));
        QVERIFY(!w->FichActuel.isEmpty());
        // From here the records concern the save alone, not the opening.
        Plat::resetFakes();

        // The target lies in another folder than the file opened, so that the last check can tell
        // whether the save folder has moved.
        const QString out = p(QStringLiteral("out/data.txt"));
        QDir().mkpath(p(QStringLiteral("out")));
        const QByteArray old("old contents");
        if (target == QLatin1String("file") || target == QLatin1String("locked") || target == QLatin1String("read-only"))
            ecrire(out, old);
        if (target == QLatin1String("read-only")) QVERIFY(QFile::setPermissions(out, QFileDevice::ReadOwner));
        if (target == QLatin1String("dangling")) QVERIFY(QFile::link(p(QStringLiteral("out/none.txt")), out));
        if (target == QLatin1String("folder")) {
            QDir().mkpath(out);
            ecrire(out + QStringLiteral("/inside.txt"), old);
        }
        // Locked after the old contents are written, since the lock would prevent that too. Being
        // local, it is also released when a failed check leaves the test early.
        std::optional<Fige> fige;
        if (target == QLatin1String("locked")) {
            fige.emplace(out);
            if (!fige->ok()) QSKIP("no way to make a file unreplaceable here");
        }
        // Dialog answers are used in the order queued: the question about an unchanged text comes
        // before the one about replacing. Paths go through queueFileAnswer instead.
        if (question >= 0) Plat::queueDialogAnswer(question);
        if (replace >= 0) Plat::queueDialogAnswer(replace);
        Plat::queueFileAnswer(target == QLatin1String("cancel") ? QString() : out);
        w->ActSauvF();
        // Unlocked before the checks and before cleanup(), which has to delete the folder.
        fige.reset();

        QList<Plat::DialogRecord> m = messages();
        // Takes the question off the front of the list, so that what remains is the failure
        // message, if there is one. The replace question is recorded under a kind of its own and
        // is not in this list.
        if (question >= 0) {
            QVERIFY(!m.isEmpty());
            QCOMPARE(m[0].message, Localisation::Txt_FichPasModif());
            QCOMPARE(m[0].buttons.value(0), Localisation::Btn_NePasEnreg());
            QCOMPARE(m[0].buttons.value(1), Localisation::Btn_Enreg());
            QCOMPARE(m[0].icon, 0);
            m.removeFirst();
        }
        const auto s = dialogues(Plat::DialogKind::Save);
        // Answer 1, do not save, is the one case where the save dialog must not open at all.
        QCOMPARE(s.size(), question == 1 ? 0 : 1);
        if (!s.isEmpty()) {
            QCOMPARE(s[0].title, Localisation::Txt_SelectDossSauv());
            QCOMPARE(s[0].path, p(QStringLiteral("data.txt")));  // in the file's folder, its name with ".txt"
            QCOMPARE(s[0].filter, QStringList{QStringLiteral(".txt")});
        }
        // The dialog asks before it lets an existing file be picked; only a yes replaces it.
        const auto r = dialogues(Plat::DialogKind::Replace);
        QCOMPARE(r.size(), replace >= 0 ? 1 : 0);
        if (!r.isEmpty()) {
            QCOMPARE(r[0].message, QStringLiteral("data.txt already exists.\nDo you want to replace it?"));
            QCOMPARE(r[0].title, Localisation::Txt_SelectDossSauv());
        }
        // No answer may be left over: that would mean a question the row expects was never asked.
        QCOMPARE(Plat::pendingDialogAnswers(), 0);
        QCOMPARE(m.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(m[0].message, message);
            QCOMPARE(m[0].icon, 1);
        }
        // One beep for the question and one for a failure message; the replace question adds none.
        QCOMPARE(Plat::beepCount(), (question >= 0 ? 1 : 0) + (message.isEmpty() ? 0 : 1));

        // An empty written column means that nothing may be written, and the proof depends on the
        // target: the folder keeps its inner file, a new file does not appear, the link still
        // leads nowhere, an existing file keeps its old contents.
        if (target == QLatin1String("folder")) {
            QVERIFY(QFileInfo(out).isDir());
            QCOMPARE(lire(out + QStringLiteral("/inside.txt")), old);
        } else if (!written.isEmpty()) {
            QCOMPARE(lire(out), written);
        } else if (target == QLatin1String("new") || target == QLatin1String("cancel")) {
            QVERIFY(!QFileInfo::exists(out));
        } else if (target == QLatin1String("dangling")) {
            // exists() follows the link and so is false here; isSymLink() looks at the link itself
            // and shows that it was not removed or replaced.
            QVERIFY(QFileInfo(out).isSymLink() && !QFileInfo::exists(out));
            QVERIFY(!QFileInfo::exists(p(QStringLiteral("out/none.txt"))));
        } else {
            QCOMPARE(lire(out), old);
        }
        const bool cancelled = target == QLatin1String("cancel") || replace == 0 || replace == 2;
        // The folder is remembered once a target has been picked, even if the write then fails as
        // with a locked file. Cancelling, or not agreeing to replace, does not count as picking.
        if (!s.isEmpty() && !cancelled) QCOMPARE(w->DerDossSauv, p(QStringLiteral("out")));
    }

    // Text the destination cannot hold is marked "#" (opened, and after a settings change),
    // and the save, which never writes it, says which character on which line stops it; a
    // text it can hold keeps its usual mark and is written.
    void unwritable_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rule");          // "->" becomes an arrow
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("explanation");  // under the encoding message; empty: written
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("ring above, MacRoman to WindowsANSI")
            << "MacRoman" << "WindowsANSI" << QByteArray("\xFB") << false << kInval
            << "Le caractère « ˚ » (U+02DA) de la ligne 1 n'existe pas dans l'encodage de destination." << QByteArray();
        // Three characters are lacking in ASCII; the message names the first, é, and leaves out è
        // and the euro sign.
        QTest::newRow("accents and euro, UTF8 to ASCII")
            << "UTF8" << "ASCII" << QByteArray("\xC3\xA9 \xC3\xA8 \xE2\x82\xAC") << false << kInval
            << "Le caractère « é » (U+00E9) de la ligne 1 n'existe pas dans l'encodage de destination." << QByteArray();
        QTest::newRow("on the third line") << "UTF8" << "ISOLatin1" << QByteArray("a\r\nb\n\xE2\x82\xAC") << false
                                           << kInval << "Le caractère « € » (U+20AC) de la ligne 3 n'existe pas dans l'encodage de destination." << QByteArray();
        // The source bytes are plain ASCII and would fit; the arrow exists only after the rule has
        // run, so the check has to look at the processed text.
        QTest::newRow("brought in by a rule") << "UTF8" << "ASCII" << QByteArray("a->b") << true << kInval
                                              << "Le caractère « → » (U+2192) de la ligne 1 n'existe pas dans l'encodage de destination." << QByteArray();
        // The letter é is E9 in windows-1252 and 8E in MacRoman: another byte, same character, so
        // the text is written and marked as changed.
        QTest::newRow("held by the destination") << "WindowsANSI" << "MacRoman" << QByteArray("\xE9t\xE9") << false
                                                 << kDiff << "" << QByteArray("\x8Et\x8E");
    }
    void unwritable() {
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rule);
        QFETCH(QString, mark);
        QFETCH(QString, explanation);
        QFETCH(QByteArray, written);
        // A rule is its active flag, the text searched and the replacement; the last argument of
        // regler switches rules on as a whole.
        const QList<Regle> regles = rule ? QList<Regle>{{true, QStringLiteral("->"), QStringLiteral("\u2192")}}
                                         : QList<Regle>{};
        regler(w, src, dest, 0, regles, rule);
        const QString f = ecrire(p(QStringLiteral("in.txt")), bytes);
        w->ActOuvrF(f);
        QCOMPARE(marque(w), mark);
        // A Unicode destination other than the source holds it all.
        regler(w, src, src == QLatin1String("UTF8") ? QStringLiteral("UTF16") : QStringLiteral("UTF8"), 0, regles, rule);
        // Going to a Unicode destination and back shows that the "#" is worked out again at each
        // settings change and does not stick once shown.
        QCOMPARE(marque(w), kDiff);
        regler(w, src, dest, 0, regles, rule);
        QCOMPARE(marque(w), mark);
        // The two meanings of "#" are told apart by ear: bytes removed from an invalid source play
        // this sound, a destination that cannot hold the text does not.
        QVERIFY(!sons().contains(QStringLiteral("Pouet")));  // nothing was cleaned out of it

        Plat::resetFakes();
        const QString out = p(QStringLiteral("out.txt"));
        const QByteArray old("old contents");
        // An existing file at the target makes a refused save visible: its contents must still be
        // there afterwards.
        ecrire(out, old);
        Plat::queueDialogAnswer(1);  // replace it
        Plat::queueFileAnswer(out);
        w->ActSauvF();
        QVERIFY(dialogues(Plat::DialogKind::Box).isEmpty());  // the mark shown was the one expected
        QCOMPARE(marque(w), mark);
        const auto m = messages();
        if (explanation.isEmpty()) {
            QVERIFY(m.isEmpty());
            QCOMPARE(lire(out), written);
            return;
        }
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].message, avecExplication(Localisation::Txt_ErreurEncodFich(), explanation));
        QCOMPARE(m[0].buttons.value(0), Localisation::Btn_Ok());
        QCOMPARE(m[0].icon, 1);
        QCOMPARE(Plat::beepCount(), 1);
        QCOMPARE(lire(out), old);
        // Hidden files are listed too, so a temporary file left behind by the refused save would
        // show up here.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("in.txt"), QStringLiteral("out.txt")}));
    }

    // UTF16 read without a mark is big-endian, and stays so once the bad unit in front is
    // dropped: the preview shows what the bytes say (not an empty text after three beeps),
    // and a save over the file writes that text. A file with nothing but bad units is
    // never replaced by an empty one.
    void saveCleanedUtf16_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");  // what the preview shows and the save writes
        // One bad unit, then Chinese text with its own little-endian mark: 22 bytes.
        const QString chinese = QStringLiteral("中文字符编码测试文");
        // These are the bytes of the string as held in memory, two for each of the 9 characters,
        // so 18; with the 4 in front they make the 22.
        const QByteArray le(reinterpret_cast<const char*>(chinese.utf16()), chinese.size() * 2);
        QString asRead = QStringLiteral("\uFFFE");
        // Joins each pair with its first byte as the high one, as a big-endian reader does: 中
        // (U+4E2D) is stored as 2D 4E and comes out as U+2D4E. The FF FE in front likewise becomes
        // U+FFFE, which starts the expected text.
        for (qsizetype i = 0; i < le.size(); i += 2) asRead += QChar(char16_t(uchar(le[i]) << 8 | uchar(le[i + 1])));
        QTest::newRow("bad unit then text") << (QByteArray("\xD8\x00\xFF\xFE", 4) + le) << asRead;
        // A low surrogate with no high one before it, a high one with nothing after it to pair
        // with, and a single byte left over: nothing remains once they are dropped.
        QTest::newRow("bad units only") << QByteArray("\xDC\x00\xD8\x00\x41", 5) << QString();
    }
    void saveCleanedUtf16() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        regler(w, QStringLiteral("UTF16"), QStringLiteral("UTF8"));
        const QString f = ecrire(p(QStringLiteral("in.txt")), bytes);
        w->ActOuvrF(f);
        QCOMPARE(marque(w), kInval);
        QCOMPARE(apercu(w), text);
        // The cleaning is shown by the mark; the opening itself must not beep, whether or not any
        // text is left.
        QCOMPARE(Plat::beepCount(), 0);
        Plat::resetFakes();
        Plat::queueDialogAnswer(1);  // yes, replace the file read
        Plat::queueFileAnswer(f);
        w->ActSauvF();
        const auto m = messages();
        // The file had bytes but its cleaned text is empty: the save ends with the write message
        // and leaves the bytes as they were, even though the user agreed to replace the file.
        if (text.isEmpty()) {
            QCOMPARE(m.size(), 1);
            QCOMPARE(m[0].message, Localisation::Txt_ErreurEcritFich());
            QCOMPARE(Plat::beepCount(), 1);
            QCOMPARE(lire(f), bytes);
        } else {
            QVERIFY(m.isEmpty());
            QCOMPARE(lire(f), text.toUtf8());
        }
    }

    // The suggestion takes the opened file's name with ".txt" in place of its extension, or added
    // if it has none; with no file, or one that has since gone, the default name is used.
    void suggestedName_data() {
        QTest::addColumn<QString>("opened");  // empty: nothing opened
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("data.csv") << "data.csv" << false << "data.txt";
        QTest::newRow("no extension") << "notes" << false << "notes.txt";
        QTest::newRow("nothing opened") << "" << false << "ReEncod.txt";
        QTest::newRow("opened file gone") << "gone.txt" << true << "ReEncod.txt";
    }
    void suggestedName() {
        QFETCH(QString, opened);
        QFETCH(bool, deleted);
        QFETCH(QString, suggested);
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
        if (!opened.isEmpty()) w->ActOuvrF(ecrire(p(opened), "x"));
        if (deleted) QFile::remove(p(opened));
        Plat::resetFakes();
        // Needed where nothing was opened and the question comes up. A file converted to UTF8,
        // such as data.csv, counts as changed and is not asked about. No path is queued, so
        // nothing is written.
        Plat::queueDialogAnswer(2);  // an unchanged (empty) preview is saved anyway
        w->ActSauvF();
        const auto s = dialogues(Plat::DialogKind::Save);
        QCOMPARE(s.size(), 1);
        QCOMPARE(QFileInfo(s[0].path).fileName(), suggested);
    }

    // Before any file: the empty preview is unchanged, the question is asked, and saving
    // anyway writes an empty file under the default name.
    void saveBeforeAnyFile() {
        QCOMPARE(marque(w), kEgal);
        Plat::queueDialogAnswer(2);
        Plat::queueFileAnswer(p(QStringLiteral("ReEncod.txt")));
        w->ActSauvF();
        // The one message is the question about the unchanged text; the write itself reports
        // nothing.
        QCOMPARE(messages().size(), 1);
        // Existence is checked apart because the contents expected next are empty.
        QVERIFY(QFileInfo::exists(p(QStringLiteral("ReEncod.txt"))));
        QCOMPARE(lire(p(QStringLiteral("ReEncod.txt"))), QByteArray());
    }

    // Rules that bring in characters the source encoding lacks ("€" and "→" into ASCII): the
    // processed text goes to the destination, never back to the source, so the preview shows
    // what the save writes, marked "≠", or "#" where the destination cannot hold it; opened,
    // after a settings change, after the rule list's Sort and Check, and at the save, with no
    // "Pouet" and no internal report. A file text not valid in the source is still cleaned,
    // with "Pouet" and "#".
    void rulesBringInWhatTheSourceLacks_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("pouet");
        QTest::addColumn<QByteArray>("written");  // empty: nothing written, for this reason:
        QTest::addColumn<QString>("explanation");
        // Plain ASCII, so it is valid in each source of the table; the euro sign and the arrow
        // come from the rules alone.
        const QByteArray text("5 EUR -> b");
        const QByteArray utf8("5 \xE2\x82\xAC \xE2\x86\x92 b");
        // Builds the expected explanation from the character and its code. The line is fixed at 1
        // because these texts have a single line.
        const auto manque = [](const char* c, const char* code) {
            return QStringLiteral("Le caract\u00E8re \u00AB\u00A0%1\u00A0\u00BB (U+%2) de la ligne 1 n'existe pas "
                                  "dans l'encodage de destination.")
                .arg(QString::fromUtf8(c), QLatin1String(code));
        };
        QTest::newRow("ASCII to UTF8") << "ASCII" << "UTF8" << text << kDiff << false << utf8 << "";
        // ISOLatin1 has neither the euro sign nor the arrow; the euro sign comes first in the text
        // and is the one named.
        QTest::newRow("ASCII to ISOLatin1, no euro") << "ASCII" << "ISOLatin1" << text << kInval << false << QByteArray()
                                                     << manque("\u20AC", "20AC");
        QTest::newRow("ISOLatin1 to UTF8") << "ISOLatin1" << "UTF8" << text << kDiff << false << utf8 << "";
        // WindowsANSI does have the euro sign, so the search passes over it and names the arrow.
        QTest::newRow("ISOLatin1 to WindowsANSI, no arrow") << "ISOLatin1" << "WindowsANSI" << text << kInval << false
                                                            << QByteArray() << manque("\u2192", "2192");
        QTest::newRow("WindowsANSI to UTF8") << "WindowsANSI" << "UTF8" << text << kDiff << false << utf8 << "";
        QTest::newRow("WindowsANSI to itself, no arrow") << "WindowsANSI" << "WindowsANSI" << text << kInval << false
                                                         << QByteArray() << manque("\u2192", "2192");
        QTest::newRow("MacRoman to UTF8") << "MacRoman" << "UTF8" << text << kDiff << false << utf8 << "";
        QTest::newRow("MacRoman to ASCII, no euro") << "MacRoman" << "ASCII" << text << kInval << false << QByteArray()
                                                    << manque("\u20AC", "20AC");
        // E9 is not valid in ASCII and is dropped, after which the text is that of the other rows.
        // A "#" that comes from cleaning does not stop the save: the cleaned text is written.
        QTest::newRow("a byte not valid in ASCII, to UTF8") << "ASCII" << "UTF8" << QByteArray("5 EUR \xE9-> b") << kInval
                                                            << true << utf8 << "";
    }
    void rulesBringInWhatTheSourceLacks() {
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mark);
        QFETCH(bool, pouet);
        QFETCH(QByteArray, written);
        QFETCH(QString, explanation);
        const QList<Regle> regles{{true, QStringLiteral("EUR"), QStringLiteral("\u20AC")},
                                  {true, QStringLiteral("->"), QStringLiteral("\u2192")}};
        // One expected text serves for each row, since neither the destination nor the dropped
        // byte changes what the rules make of it.
        const QString montre = QStringLiteral("5 \u20AC \u2192 b");
        regler(w, src, dest, 0, regles, true);
        // Each step shows the same text, mark and sounds, and nothing else.
        const auto verifier = [&](const char* step) {
            const bool pouetJoue = sons().contains(QStringLiteral("Pouet"));
            const bool ok = apercu(w) == montre && marque(w) == mark && pouetJoue == (pouet && x_Pouet::Pouet()) &&
                            Plat::dialogRecords().isEmpty() && Plat::beepCount() == 0;
            if (!ok)
                qWarning("%s: shown \"%s\", mark %s, Pouet %d, %d dialogs, %d beeps", step, qPrintable(apercu(w)),
                         qPrintable(marque(w)), int(pouetJoue), int(Plat::dialogRecords().size()), int(Plat::beepCount()));
            // Cleared at the end of each step so that the next one answers only for its own
            // sounds, beeps and dialogs.
            Plat::resetFakes();
            return ok;
        };
        // Drops what regler has recorded, so that the "open" step starts from nothing.
        Plat::resetFakes();
        const QString f = ecrire(p(QStringLiteral("in.txt")), bytes);
        w->ActOuvrF(f);
        QVERIFY(verifier("open"));
        regler(w, src, dest, 0, regles, true);
        QVERIFY(verifier("settings change"));
        QVERIFY(App::instance()->HandleMenu(QStringLiteral("FichierTriListRR")));
        QVERIFY(verifier("sort"));
        QVERIFY(App::instance()->HandleMenu(QStringLiteral("FichierVrifListRR")));
        QVERIFY(verifier("check"));

        const QString out = p(QStringLiteral("out.txt"));
        // No file exists at this path, so no replace question comes up and none is queued; a
        // refused save must leave the path empty.
        Plat::queueFileAnswer(out);
        w->ActSauvF();
        QVERIFY(dialogues(Plat::DialogKind::Box).isEmpty());  // no internal report
        QCOMPARE(marque(w), mark);
        const auto m = messages();
        if (explanation.isEmpty()) {
            QVERIFY(m.isEmpty());
            QCOMPARE(lire(out), written);
        } else {
            QCOMPARE(m.size(), 1);
            QCOMPARE(m[0].message, avecExplication(Localisation::Txt_ErreurEncodFich(), explanation));
            QVERIFY(!QFileInfo::exists(out));
        }
        // The conversion goes to the new file; the one read keeps its bytes, the invalid one
        // included.
        QCOMPARE(lire(f), bytes);
        // Rules count from 1, so this is the second rule: Sort and Check have left the two in the
        // order given.
        QCOMPARE(w->ThLBoxRech.value(2), QStringLiteral("->"));
    }

    // During a batch the save button asks for a stop through ArretUrg and does not save. A second
    // press changes nothing: the sound is played once at most and no dialog opens.
    void saveButtonDuringBatchRequestsStop() {
        w->EncodEnCours = true;
        Fncts::ArretUrg = false;
        w->PushButtSauvFich_Pressed();
        w->PushButtSauvFich_Pressed();
        // The result is copied and both flags are put back before any check, since a failed check
        // returns at once and would leave the shared window in the middle of a batch.
        const bool stop = Fncts::ArretUrg;
        w->EncodEnCours = false;
        Fncts::ArretUrg = false;
        QVERIFY(stop);
        QCOMPARE(sons().count(QStringLiteral("Zoum")), x_Zoum::Zoum() ? 1 : 0);
        QVERIFY(Plat::dialogRecords().isEmpty());
    }

    void drop_data() {
        QTest::addColumn<QStringList>("items");  // names in the temporary folder
        QTest::addColumn<bool>("anyPref");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("opened");     // previewed file; empty: refused
        QTest::addColumn<QString>("message");
        const QString refus = Localisation::Txt_DropQueFichTxt(), lect = Localisation::Txt_ErreurLectFich();
        QTest::newRow("one text file") << QStringList{"a.txt"} << false << false << "a.txt" << "";
        QTest::newRow("upper-case extension") << QStringList{"B.HTML"} << false << false << "B.HTML" << "";
        QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << false << false << "" << refus;
        QTest::newRow("other type") << QStringList{"p.png"} << false << false << "" << refus;
        QTest::newRow("other type, any allowed") << QStringList{"p.png"} << true << false << "p.png" << "";
        QTest::newRow("other type, Ctrl held") << QStringList{"p.png"} << false << true << "p.png" << "";
        // A text extension does not make a folder acceptable: it is refused as a wrong type.
        QTest::newRow("folder") << QStringList{"dir.txt"} << false << false << "" << refus;
        // With any type allowed the folder gets past the type check and fails at the reading, so
        // the message is another one than in the row above.
        QTest::newRow("folder, any allowed") << QStringList{"dir.txt"} << true << false << "" << lect;
        // The file opened is the target of the link, and FichActuel holds the target's path, not
        // the link's.
        QTest::newRow("link to a text file") << QStringList{"link.txt"} << false << false << "a.txt" << "";
        QTest::newRow("link whose target is gone") << QStringList{"broken.txt"} << false << false << "" << refus;
        QTest::newRow("file gone before the drop") << QStringList{"gone.txt"} << false << false << "" << refus;
        // An empty name stands for a dropped item that has no path on this machine.
        QTest::newRow("no local file") << QStringList{""} << false << false << "" << refus;
    }
    void drop() {
        QFETCH(QStringList, items);
        QFETCH(bool, anyPref);
        QFETCH(bool, ctrl);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        ecrire(p(QStringLiteral("a.txt")), "AAA");
        ecrire(p(QStringLiteral("B.HTML")), "BBB");
        ecrire(p(QStringLiteral("b.txt")), "bbb");
        ecrire(p(QStringLiteral("p.png")), "PNG");
        QDir().mkdir(p(QStringLiteral("dir.txt")));
        QFile::link(p(QStringLiteral("a.txt")), p(QStringLiteral("link.txt")));
        QFile::link(p(QStringLiteral("none.txt")), p(QStringLiteral("broken.txt")));
        App::instance()->DrapFichTypeAccept = anyPref;
        Plat::setFakeKeys(false, ctrl, false);
        QStringList paths;
        // The empty name is passed on as it is; given to p() it would turn into the path of the
        // temporary folder and test something else.
        for (const QString& i : items) paths << (i.isEmpty() ? QString() : p(i));

        // The drag frame appears over the file box as soon as the drag enters, whatever is
        // carried; the drop must hide it whether the items are taken or refused.
        w->GroupBoxFichier_DragEnter(paths);
        QVERIFY(w->CanvDrag->isVisible());
        QCOMPARE(w->CanvDrag->geometry(), w->GroupBoxFichier->geometry());
        w->GroupBoxFichier_DropObject(paths);
        QVERIFY(!w->CanvDrag->isVisible());

        const auto m = messages();
        QCOMPARE(m.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QCOMPARE(m[0].message, message);
        QCOMPARE(Plat::beepCount(), message.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) {
            QCOMPARE(w->FichActuel, p(opened));
            QCOMPARE(apercu(w), QString::fromLatin1(lire(p(opened))));
        } else {
            // init() emptied the current file, so a refused drop must leave it empty.
            QCOMPARE(w->FichActuel, QString());
        }
    }

    // A file too long for one turn of the event loop is worked out and shown while the
    // window goes on. The save button waits while the conversion is worked out (taking then
    // the state the enabling gave it meanwhile), not while the text goes in: a save made then
    // writes the whole conversion. A settings change holds it again until its conversion is
    // shown. The mark comes from the whole conversion.
    void longFile() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
        QByteArray bytes;
        // The three accented bytes mean the same in Latin-1 and windows-1252, which lets
        // fromLatin1 give the expected text below. The literal is cut after \xe9 because the
        // following e is a hexadecimal digit and would join the escape.
        for (int i = 0; i < 300000; ++i) bytes += "ligne " + QByteArray::number(i) + " cr\xe8me br\xfbl\xe9" "e\r\n";
        const QString f = ecrire(p(QStringLiteral("long.txt")), bytes);
        w->ActOuvrF(f);
        // ActOuvrF has returned with the conversion still to come: the button is held, and
        // enabling the controls in general must not release it.
        QVERIFY(w->SauvFichAttend());
        QVERIFY(!w->PushButtSauvFich->isEnabled());
        App::instance()->EnableMenuBoutons();
        QVERIFY(!w->PushButtSauvFich->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w->SauvFichAttend(), 60000);
        // The two stages are apart here: the conversion is done, so the button is free, while the
        // text is still going into the area.
        QVERIFY(w->ApercuEnCours());
        QVERIFY(!w->TextAreaFich->document()->isEmpty());
        QVERIFY(w->PushButtSauvFich->isEnabled());
        QCOMPARE(marque(w), kDiff);
        QCOMPARE(w->FichActuel, f);
        Plat::resetFakes();
        const QString out = p(QStringLiteral("out.txt"));
        Plat::queueFileAnswer(out);
        w->PushButtSauvFich_Pressed();
        // Shows that the save was made during the feeding; had the text been all in by then, the
        // next check would prove less.
        QVERIFY(w->ApercuEnCours());
        QCOMPARE(lire(out), QString::fromLatin1(bytes).toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(!w->ApercuEnCours(), 60000);
        QVERIFY(w->PushButtSauvFich->isEnabled());
        // The area gives back its line breaks as LF, so the CR LF of the source is replaced before
        // comparing.
        QCOMPARE(apercu(w), QString::fromLatin1(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

        w->PopupEoF->setCurrentIndex(1);  // LF
        // The change holds the button again at once, before control returns to the event loop, so
        // the old conversion cannot be saved under the new settings.
        QVERIFY(!w->PushButtSauvFich->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w->SauvFichAttend(), 60000);
        QVERIFY(w->PushButtSauvFich->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w->ApercuEnCours(), 60000);
    }

    // A big text that no longer fits in memory when the settings change: the read message,
    // and the window is not left waiting for a preview that never comes.
    void refreshOutOfMemory() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("UTF8"));
        QByteArray bytes;
        for (int i = 0; i < 150000; ++i) bytes += "ligne " + QByteArray::number(i) + "\r\n";
        w->ActOuvrF(ecrire(p(QStringLiteral("long.txt")), bytes));
        // The first preview has to be complete: the limit set below is meant for the refresh and
        // must not reach the opening.
        QTRY_VERIFY_WITH_TIMEOUT(!w->ApercuEnCours(), 60000);
        Plat::resetFakes();
        // The file is plain ASCII, and a decoded string takes two bytes for each character, so a
        // limit equal to the file's size is passed by the decoding.
        Engine::setWholeTextLimit(bytes.size());  // the decoding takes twice that
        w->PopupEoF->setCurrentIndex(1);  // LF
        QTRY_VERIFY_WITH_TIMEOUT(!w->ApercuEnCours(), 60000);
        // Put back to 0 before the checks: the limit is not tied to the window or to this test,
        // and a failed check would leave it to those that follow.
        Engine::setWholeTextLimit(0);
        const QList<Plat::DialogRecord> m = messages();
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].message, Localisation::Txt_ErreurLectFich());
        QVERIFY(w->TexteFichier.bytes.isEmpty());
        QCOMPARE(apercu(w), QString());
    }

    // A settings change while a file is opened, and while its text goes in, starts again
    // from the new conversion.
    void settingsChangeWhileOpening() {
        regler(w, QStringLiteral("WindowsANSI"), QStringLiteral("WindowsANSI"));
        QByteArray bytes;
        for (int i = 0; i < 150000; ++i) bytes += "ligne " + QByteArray::number(i) + "\r\n";
        const QString f = ecrire(p(QStringLiteral("long.txt")), bytes);
        w->ActOuvrF(f);
        // Changed right after the opening call, while the conversion for the old setting may still
        // be under way.
        w->PopupEoF->setCurrentIndex(1);  // LF
        // Waits for the first piece of text only, so that the next change falls while the rest is
        // still going in.
        QTRY_VERIFY_WITH_TIMEOUT(!w->TextAreaFich->document()->isEmpty(), 60000);
        w->PopupEoF->setCurrentIndex(3);  // CR
        QTRY_VERIFY_WITH_TIMEOUT(!w->ApercuEnCours(), 60000);
        QCOMPARE(marque(w), kDiff);
        QCOMPARE(w->FichActuel, f);
        // 150000 lines that each end in a break, and the empty block after the last one. Pieces
        // left from a conversion given up would add blocks.
        QCOMPARE(w->TextAreaFich->document()->blockCount(), 150001);
        QCOMPARE(apercu(w), QString::fromLatin1(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // Two files whose names differ only by a byte that is no UTF-8 and its decoded form: the
    // drop of the first is refused with the read message, and never opens the second.
    void dropUnreadableName() {
        const QByteArray folder = QFile::encodeName(dir->path());
        // FF is not valid UTF-8, so a decoded file name shows U+FFFD in its place, which is
        // exactly the name of the twin. The file is made through its native bytes because a
        // QString cannot carry this name.
        const TestFiles::NativeFile bad(folder + "/a\xff.txt");
        QVERIFY(TestFiles::writeNative(bad.path(), "bad"));
        const QString twin = ecrire(p(QStringLiteral("a\uFFFD.txt")), "twin");
        // Goes through a URL as a real drop does: percent-encoding keeps the FF byte, and
        // DropZone::Items reports in unreadable the items whose name cannot be decoded faithfully.
        auto deposer = [this](const QByteArray& native) {
            QMimeData data;
            data.setUrls({QUrl::fromEncoded("file://" + native.toPercentEncoding("/"))});
            QList<int> unreadable;
            const QStringList items = DropZone::Items(&data, &unreadable);
            w->GroupBoxFichier_DropObject(items, unreadable);
        };
        // The twin is dropped first: it shows that a real U+FFFD in a name is accepted, and it
        // leaves a file on show for the refusal to clear.
        deposer(QFile::encodeName(twin));
        QCOMPARE(w->FichActuel, twin);
        QCOMPARE(apercu(w), QStringLiteral("twin"));
        QVERIFY(messages().isEmpty());

        deposer(bad.path());
        const auto m = messages();
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].message, Localisation::Txt_ErreurLectFich());
        QCOMPARE(m[0].icon, 1);
        QCOMPARE(Plat::beepCount(), 1);
        QCOMPARE(apercu(w), QString());
        QCOMPARE(w->FichActuel, QString());  // the twin shown before is forgotten, not opened
        QCOMPARE(w->StTextLire(w->StaticTextFichier->text()), Localisation::Txt_Attente());
    }

    void dropWhileBusy() {
        const QString f = ecrire(p(QStringLiteral("a.txt")), "AAA");
        Fncts::DrapMenu = false;
        w->GroupBoxFichier_DropObject({f});
        // Put back before the checks, because the flag is shared by the whole program and the
        // tests that follow need it true.
        Fncts::DrapMenu = true;
        // A busy window answers with the beep alone: no message, no file opened, and no drag frame
        // left on show.
        QCOMPARE(Plat::beepCount(), 1);
        QVERIFY(Plat::dialogRecords().isEmpty());
        QCOMPARE(w->FichActuel, QString());
        QVERIFY(!w->CanvDrag->isVisible());
    }

    void dragLeavesWithoutDrop() {
        // Even an empty list shows the frame, so leaving has something to hide.
        w->GroupBoxFichier_DragEnter({});
        QVERIFY(w->CanvDrag->isVisible());
        w->GroupBoxFichier_DragExit();
        QVERIFY(!w->CanvDrag->isVisible());
    }

    void openButtonWithShiftReveals() {
        Plat::setFakeKeys(false, false, true);
        w->PushButtOuvFich_Pressed();
        // With nothing opened there is no file to reveal: the button beeps and does not fall back
        // on the open dialog.
        QCOMPARE(Plat::beepCount(), 1);
        QVERIFY(Plat::desktopRecords().isEmpty());
        QVERIFY(Plat::dialogRecords().isEmpty());

        // The comma, the ampersand and the quotes would be altered or split if the path went
        // through a command line or a URL carelessly; the target recorded must be the path itself.
        const QString f = ecrire(p(QStringLiteral("shown, & \"quoted\".txt")), "x");
        w->ActOuvrF(f);
        w->PushButtOuvFich_Pressed();
        const auto d = Plat::desktopRecords();
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].action, QStringLiteral("reveal"));
        QCOMPARE(d[0].target, f);
        // Still the one beep of the first press: the count runs on, so the opening and the reveal
        // have added none.
        QCOMPARE(Plat::beepCount(), 1);
    }
};

ORV_TEST_MAIN(TestPreviewWinMain)
#include "test_preview_winmain.moc"
