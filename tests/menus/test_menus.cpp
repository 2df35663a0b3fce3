// The menu bar and its twelve commands, on the real main window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTimer>

#include "app/app.h"
#include "app/fncts.h"
#include "about/wininfos.h"
#include "app/localisation.h"
#include "engine/preview_display.h"
#include "mainwindow/winmain.h"
#include "menus/menubar1.h"
#include "menus/urls.h"
#include "rules/listboxcells.h"
#include "rules/placeholders.h"
#include "testmain.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the application's real main window and menu bar through Qt Test, checking menu layout,
// enabling, shortcuts and the effect of each command. The program object and window are built
// once, and the tests then share them along with static flags and the platform fakes, which record
// dialogs, beeps and opened addresses instead of showing them. Before each test the idle flag is
// raised, the menu state refreshed and the records emptied. Tests that need settings, rules or
// text load them first, then run a command by name, by key or by triggering its item. They then
// compare the rule arrays, the table, the preview, the mark and the records with what is expected.
const QString kEgal = u"="_s;
// The two usual marks shown in StTextModif: "=" when the converted text equals the source, this
// one when it differs. A third mark, "#", is written out in the rows that expect it.
const QString kDiff = u"\u2260"_s;

// Modal windows (About, Preferences) run their own loop: each is recorded and closed as soon
// as that loop starts, so a command that shows one returns.
class FermeModales : public QObject {
public:
    // Object names of the modal dialogs in the order they were shown. init() empties the list, so
    // a test sees its own windows only.
    QStringList vues;

protected:
    // Installed on the application object, so it sees the events of every widget in the main
    // thread. It passes the event on to the base class, which does not swallow it, and the dialog
    // is therefore shown normally. The zero timer puts reject() off until an event loop runs,
    // which for exec() is the dialog's own loop; having the dialog as its context, the call is
    // dropped if the dialog is destroyed first.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Show) {
            auto* d = qobject_cast<QDialog*>(obj);
            if (d && d->isModal()) {
                vues << d->objectName();
                QTimer::singleShot(0, d, &QDialog::reject);
            }
        }
        return QObject::eventFilter(obj, ev);
    }
};

// One search and replacement pair, as a test writes it; regler() splits a list of these into the
// window's parallel arrays.
struct Regle {
    QString rech;
    QString repl;
};

// Keeps only the message boxes, in the order they were recorded, so that open and save dialogs do
// not upset a count of messages.
QList<Plat::DialogRecord> messages() {
    QList<Plat::DialogRecord> out;
    for (const Plat::DialogRecord& r : Plat::dialogRecords())
        if (r.kind == Plat::DialogKind::Message) out << r;
    return out;
}

// Addresses and folders handed to the desktop since the last Plat::resetFakes(), in order; nothing
// is really opened.
QStringList urls() {
    QStringList out;
    for (const Plat::DesktopRecord& r : Plat::desktopRecords()) out << r.target;
    return out;
}

}  // namespace

// Lets a list of rules travel through QVariant as a test data column. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<Regle>)

class TestMenus : public QObject {
    Q_OBJECT
    App* app = nullptr;
    // Taken from WinMain::instance() in initTestCase() and kept for the whole run, so whatever a
    // test changes in it stays until something sets it again.
    WinMain* w = nullptr;
    FermeModales modales;

    // Settings chosen with their handlers silent, then taken by the settings reaction; the
    // loaded text is set last, as a file read would leave it.
    void regler(const QString& src, const QString& dest, bool regles, const QList<Regle>& liste,
                const QByteArray& texte = {}) {
        // While this is false the control changes below do not each start a reaction; it goes back
        // to true before ChangeConfig(), which then takes all the settings in one go.
        Fncts::AinitProg = false;
        w->PopupEncodSrc->setCurrentIndex(w->PopupEncodSrc->findText(src));
        w->PopupEncodDest->setCurrentIndex(w->PopupEncodDest->findText(dest));
        w->PopupEoF->setCurrentIndex(0);
        w->CheckBoxRechRempl->setChecked(regles);
        w->CheckBoxCasseSbl->setChecked(true);
        w->TextFieldTxtEoF->setText(Rules::kDefaultEoFPlaceholder);
        w->TextFieldTxtTab->setText(Rules::kDefaultTabPlaceholder);
        // Index 0 of the three arrays is not a rule: it stands for the first table row, which
        // shows the encodings. Rule n is thus at index n, and two rules give arrays of three
        // entries.
        w->ThLBoxDrap = {false};
        w->ThLBoxRech = {QString()};
        w->ThLBoxRepl = {QString()};
        for (const Regle& r : liste) {
            w->ThLBoxDrap << true;
            w->ThLBoxRech << r.rech;
            w->ThLBoxRepl << r.repl;
        }
        // The table is refilled from the arrays and given the number of rules, without the entry
        // at index 0.
        w->AffListeRR(int(liste.size()));
        Fncts::AinitProg = true;
        w->ChangeConfig(int(liste.size()), true, true, false);
        w->TexteFichier = EncText{texte, w->ThEncodSrc};
        // Neither "stale" nor "?" is a result a command could produce here, so a test can tell
        // whether the preview and the mark were refreshed or left alone.
        w->TextAreaFich->setPlainText(u"stale"_s);
        w->StTextModif->setText(u"?"_s);
        // Comes last so that anything recorded while the settings were put in place is not counted
        // against the command under test.
        Plat::resetFakes();
    }
    // Search texts as the table shows them, in column 1, leaving out row 0. Compared with rech(),
    // they prove that the display follows the arrays after a sort or a check.
    QStringList rechAffichees() const {
        QStringList out;
        for (int r = 1; r < w->ListBoxRechRempl->rowCount(); ++r)
            out << RuleCells::textAt(w->ListBoxRechRempl, r, 1);
        return out;
    }
    // Search texts as the program holds them, without the entry at index 0.
    QStringList rech() const { return w->ThLBoxRech.mid(1); }

    // long.txt in dir, holding bytes; empty when it could not be written.
    static QString longFile(const QTemporaryDir& dir, const QByteArray& bytes) {
        const QString in = dir.filePath(u"long.txt"_s);
        QFile f(in);
        // A short write counts as a failure too. The file is closed when f goes out of scope, so
        // the caller can open the path at once.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? in : QString();
    }
    // The window shown and active, as the user has it.
    bool showWindow() {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

private slots:
    // The order matters: the filter must be in place before any modal window can appear, the menu
    // bar must exist before its handlers are attached, and the window is fetched only after the
    // opening event.
    void initTestCase() {
        qApp->installEventFilter(&modales);
        // The About window runs its modal loop in test mode only with a hook.
        WinInfos::setTestHook([](WinInfos*) {});
        app = new App;
        app->MenuBar = MenuBar1::instance();
        app->registerApp();
        ApplicationAddMenuHandlers();
        app->Event_Opening();
        w = WinMain::instance();
        QVERIFY(w);
        // Start-up may finish only once events have run, so this waits, processing events, until
        // the program declares itself idle. Without it the first tests could find their commands
        // refused as busy.
        QTRY_VERIFY(Fncts::DrapMenu);
        w->EncodEnCours = false;
    }
    // The flag is raised before the menu event because that event copies it to the items; in the
    // other order, items disabled by the previous test would stay disabled. The records are
    // emptied last, so they start clean of anything done here.
    void init() {
        Fncts::DrapMenu = true;
        Fncts::DossierPref.clear();
        app->DejaDonne = false;
        app->Event_MenuBarSelected();
        Plat::resetFakes();
        modales.vues.clear();
    }
    // Runs even when a check has failed and left the test early, so a test that lowered the idle
    // flag cannot make the following ones fail.
    void cleanup() {
        Fncts::DrapMenu = true;
        Fncts::AinitProg = true;
    }

    // ---- The bar ----------------------------------------------------------------------------

    void entries_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        // The item name is also the row name, so a failure report says which item is wrong.
        // Positions count from 0 and include the separators: "Ouvrir liste R/R…" is the third
        // command of its menu, but sits at 3.
        const auto row = [](const char* menu, int pos, const char* name, const QString& text, const char* sc) {
            QTest::newRow(name) << QString::fromLatin1(menu) << pos << QString::fromLatin1(name) << text
                                << QString::fromLatin1(sc);
        };
        row("FichMenu", 0, "FichierOuvrFich", u"Ouvrir\u2026"_s, "Ctrl+O");
        row("FichMenu", 1, "FichierSauvFich", u"Enregistrer sous\u2026"_s, "Ctrl+S");
        row("FichMenu", 2, "UntitledSeparator0", u"-"_s, "");
        row("FichMenu", 3, "FichierOuvrListRR", u"Ouvrir liste R/R\u2026"_s, "Ctrl+Shift+O");
        row("FichMenu", 4, "FichierOuvr2ListRR", u"Ouvrir 2 listes R/R\u2026"_s, "Ctrl+Shift+I");
        row("FichMenu", 5, "FichierSauvListRR", u"Enregistrer liste R/R sous\u2026"_s, "Ctrl+Shift+S");
        row("FichMenu", 6, "FichierVrifListRR", u"Vérifier liste R/R"_s, "Ctrl+Shift+V");
        row("FichMenu", 7, "FichierTriListRR", u"Trier liste R/R"_s, "Ctrl+Shift+T");
        row("FichMenu", 8, "UntitledSeparator2", u"-"_s, "");
        // The "&" marks the mnemonic letter and is part of what QAction::text() returns, so it
        // belongs in the expected text.
        row("FichMenu", 9, "FichierQuitter", u"E&xit"_s, "");
        row("EditMenu", 0, "EditUndo", u"&Undo"_s, "Ctrl+Z");
        row("EditMenu", 1, "UntitledSeparator3", u"-"_s, "");
        row("EditMenu", 2, "EditCut", u"Couper"_s, "Ctrl+X");
        row("EditMenu", 3, "EditCopy", u"Copier"_s, "Ctrl+C");
        row("EditMenu", 4, "EditPaste", u"Coller"_s, "Ctrl+V");
        row("EditMenu", 5, "EditClear", u"Effacer"_s, "");
        row("EditMenu", 6, "EditSelectAll", u"Tout sélectionner"_s, "Ctrl+A");
        row("EditMenu", 7, "UntitledSeparator1", u"-"_s, "");
        row("EditMenu", 8, "ApplePrefs", u"Préférences\u2026"_s, "Ctrl+,");
        row("AideMenu", 0, "AideAide", u"Aide Orvandel"_s, "Ctrl+?");
        row("AideMenu", 1, "UntitledSeparator4", u"-"_s, "");
        row("AideMenu", 2, "AppleApropos", u"À propos de Orvandel"_s, "");
        row("AideMenu", 3, "AppleDon", u"Faire un don\u2026"_s, "");
        row("AideMenu", 4, "UntitledSeparator", u"-"_s, "");
        row("AideMenu", 5, "AppleVMaJ", u"Vérifier les mises à jour\u2026"_s, "");
    }
    // Checks one row of the table against the item found at that position. A missing or extra item
    // shifts those after it, and their names then fail to match.
    void entries() {
        QFETCH(QString, menu);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        auto* m = MenuBar1::instance()->findChild<QMenu*>(menu);
        QVERIFY(m);
        // Has to come before at(), which asserts on an index outside the list.
        QVERIFY(position < m->actions().size());
        QAction* item = m->actions().at(position);
        QCOMPARE(item->objectName(), name);
        // A separator is "-" by name only: a text would be drawn beside its line.
        QCOMPARE(item->isSeparator(), text == u"-"_s);
        QCOMPARE(item->text(), item->isSeparator() ? QString() : text);
        // PortableText reads the key names in their fixed English form, whatever the system
        // language. An empty string gives an empty sequence, which equals that of an item without
        // a shortcut.
        QCOMPARE(item->shortcut(), QKeySequence(shortcut, QKeySequence::PortableText));
        QVERIFY(item->isVisible());
    }

    // On screen a separator is its line alone: from just inside its left edge to its middle, every row
    // of pixels has one colour (a "-" drawn as a title would break the row it stands on).
    void separatorsDrawOnlyTheirLine() {
        for (QMenu* m : MenuBar1::instance()->findChildren<QMenu*>()) {
            // The menu is never opened, so it is styled and given its size by hand; the geometry
            // of its items and the grabbed image then match what the screen would show.
            m->ensurePolished();
            m->resize(m->sizeHint());
            const QImage img = m->grab().toImage();
            // Item geometry is in logical pixels and the image in device pixels, hence the factor.
            // At a ratio of 2, a separator with top 10 and bottom 15 is checked from image row 20
            // to row 30, and from column 16 if its left edge is at 0.
            const qreal dpr = img.devicePixelRatio();
            for (QAction* a : m->actions()) {
                if (!a->isSeparator()) continue;
                const QRect r = m->actionGeometry(a);
                // An empty rectangle would make the loops below check next to nothing, and the
                // test would pass without having looked at the separator.
                QVERIFY2(!r.isEmpty(), qPrintable(a->objectName()));
                for (int y = int(r.top() * dpr); y <= int(r.bottom() * dpr); ++y) {
                    // Each row is compared with its own first pixel and not with the row above,
                    // since the line itself may have another colour than the background.
                    const QRgb first = img.pixel(int((r.left() + 8) * dpr), y);
                    for (int x = int((r.left() + 8) * dpr); x < int((r.left() + r.width() / 2) * dpr); ++x)
                        QVERIFY2(img.pixel(x, y) == first, qPrintable(a->objectName()));
                }
            }
        }
    }

    // The sizes include the separators: 10, 9 and 6 make the 25 rows of entries_data(), so an item
    // added to a menu without a row there is noticed here.
    void oneBarWithThreeMenus() {
        MenuBar1* bar = MenuBar1::instance();
        QCOMPARE(MenuBar1::instance(), bar);
        QCOMPARE(app->MenuBar.data(), bar);
        QStringList titres;
        QList<qsizetype> tailles;
        for (QAction* a : bar->actions()) {
            titres << a->text();
            tailles << a->menu()->actions().size();
        }
        QCOMPARE(titres, QStringList({u"Fichier"_s, u"Édition"_s, u"Aide"_s}));
        QCOMPARE(tailles, QList<qsizetype>({10, 9, 6}));
        // The accessors give the very items shown in the window's menu bar.
        const QList<QAction* (*)()> accesseurs = {FichierOuvrFich,   FichierSauvFich, FichierOuvrListRR,
                                                   FichierOuvr2ListRR, FichierSauvListRR, FichierVrifListRR,
                                                   FichierTriListRR,  ApplePrefs,      AideAide,
                                                   AppleApropos,      AppleDon,        AppleVMaJ};
        // The accessors above are listed in this same order, since one index walks both lists; a
        // command inserted in one has to be inserted at the same place in the other.
        const QStringList noms = MenuBar1::CommandItemsEnablingOrder();
        for (int i = 0; i < noms.size(); ++i) {
            QAction* item = accesseurs[i]();
            QCOMPARE(item->objectName(), noms[i]);
            QCOMPARE(item, bar->findChild<QAction*>(noms[i]));
        }
    }

    // The window's 28 item getters give the items its own menu bar shows; a menu's getter
    // gives the action that opens it.
    void windowItemGetters() {
        // Pairs each object name with a pointer to the member function that should return it, so a
        // getter wired to a neighbouring item fails on the name check.
        const struct {
            const char* name;
            QAction* (WinMain::*getter)() const;
        } getters[] = {
            {"AideMenu", &WinMain::AideMenu},
            {"AppleVMaJ", &WinMain::AppleVMaJ},
            {"UntitledSeparator", &WinMain::UntitledSeparator},
            {"AppleDon", &WinMain::AppleDon},
            {"AppleApropos", &WinMain::AppleApropos},
            {"UntitledSeparator4", &WinMain::UntitledSeparator4},
            {"AideAide", &WinMain::AideAide},
            {"EditMenu", &WinMain::EditMenu},
            {"ApplePrefs", &WinMain::ApplePrefs},
            {"UntitledSeparator1", &WinMain::UntitledSeparator1},
            {"EditSelectAll", &WinMain::EditSelectAll},
            {"EditClear", &WinMain::EditClear},
            {"EditPaste", &WinMain::EditPaste},
            {"EditCopy", &WinMain::EditCopy},
            {"EditCut", &WinMain::EditCut},
            {"UntitledSeparator3", &WinMain::UntitledSeparator3},
            {"EditUndo", &WinMain::EditUndo},
            {"FichMenu", &WinMain::FichMenu},
            {"FichierQuitter", &WinMain::FichierQuitter},
            {"UntitledSeparator2", &WinMain::UntitledSeparator2},
            {"FichierTriListRR", &WinMain::FichierTriListRR},
            {"FichierVrifListRR", &WinMain::FichierVrifListRR},
            {"FichierSauvListRR", &WinMain::FichierSauvListRR},
            {"FichierOuvr2ListRR", &WinMain::FichierOuvr2ListRR},
            {"FichierOuvrListRR", &WinMain::FichierOuvrListRR},
            {"UntitledSeparator0", &WinMain::UntitledSeparator0},
            {"FichierSauvFich", &WinMain::FichierSauvFich},
            {"FichierOuvrFich", &WinMain::FichierOuvrFich},
        };
        // 25 items plus the three menus. The final count of distinct actions must reach the same
        // number, so no two getters may share one.
        QCOMPARE(std::size(getters), size_t(28));
        auto* bar = qobject_cast<QMenuBar*>(w->layout()->menuBar());
        QCOMPARE(bar, MenuBar1::instance());
        QSet<QAction*> seen;
        for (const auto& g : getters) {
            QAction* item = (w->*g.getter)();
            QVERIFY2(item, g.name);
            QCOMPARE(item->objectName(), QString::fromLatin1(g.name));
            seen.insert(item);
            // Only the three menus are direct QMenu children of the bar under such a name. For the
            // other names nothing is found, and the item must then belong to a menu that itself
            // belongs to the bar.
            if (auto* menu = bar->findChild<QMenu*>(QString::fromLatin1(g.name), Qt::FindDirectChildrenOnly))
                QCOMPARE(item, menu->menuAction());
            else
                QVERIFY2(item->parent() && item->parent()->parent() == bar, g.name);
        }
        QCOMPARE(seen.size(), 28);
    }

    void enablingFollowsTheIdleFlagAtSelection_data() {
        QTest::addColumn<bool>("idle");
        QTest::newRow("idle") << true;
        QTest::newRow("busy") << false;
    }
    // Opening the Fichier menu alone must update the twelve commands, including those placed in
    // the two other menus.
    void enablingFollowsTheIdleFlagAtSelection() {
        QFETCH(bool, idle);
        Fncts::DrapMenu = idle;
        // Emitting the signal by hand stands for the user opening the menu, without a popup that
        // would have to be closed.
        Q_EMIT MenuBar1::instance()->findChild<QMenu*>(u"FichMenu"_s)->aboutToShow();
        for (const QString& n : MenuBar1::CommandItemsEnablingOrder())
            QVERIFY2(MenuBar1::Item(n)->isEnabled() == idle, qPrintable(n));
        // These are not among the twelve commands and must stay usable even in the busy row.
        for (const char* n : {"FichierQuitter", "EditUndo", "EditPaste", "FichMenu", "AideMenu"})
            QVERIFY2(MenuBar1::Item(QString::fromLatin1(n))->isEnabled(), n);
        // Nothing follows the flag until the next selection.
        Fncts::DrapMenu = !idle;
        // Changing the flag alone leaves the item as the last selection set it; opening the Aide
        // menu then brings it into line.
        QCOMPARE(AppleDon()->isEnabled(), idle);
        Q_EMIT MenuBar1::instance()->findChild<QMenu*>(u"AideMenu"_s)->aboutToShow();
        QCOMPARE(AppleDon()->isEnabled(), !idle);
    }

    // A shortcut acts as a selection: items left disabled by a busy selection work again as
    // soon as the program is idle, and items left enabled do nothing once it is busy.
    void shortcutTakesTheFlagFirst_data() {
        QTest::addColumn<bool>("idleAtSelection");
        QTest::addColumn<bool>("idleAtShortcut");
        QTest::newRow("busy then idle") << false << true;
        QTest::newRow("idle then busy") << true << false;
    }
    void shortcutTakesTheFlagFirst() {
        QFETCH(bool, idleAtSelection);
        QFETCH(bool, idleAtShortcut);
        // The sort puts longer searches first, so if it runs the rules turn from a, ccc into ccc,
        // a. Their order alone tells whether the shortcut acted.
        regler(u"UTF8"_s, u"UTF8"_s, true, {{u"a"_s, u"1"_s}, {u"ccc"_s, u"3"_s}});
        w->show();
        w->activateWindow();
        // Qt matches a shortcut against the active window, so the key press would be lost if it
        // were sent before the window is active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        Fncts::DrapMenu = idleAtSelection;
        app->Event_MenuBarSelected();
        Fncts::DrapMenu = idleAtShortcut;
        QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(FichierTriListRR()->isEnabled(), idleAtShortcut);
        QCOMPARE(rech(), idleAtShortcut ? QStringList({u"ccc"_s, u"a"_s}) : QStringList({u"a"_s, u"ccc"_s}));
        w->hide();
    }

    // Fichier › Enregistrer sous… goes with the save button: disabled while a big file is
    // worked out, so that Ctrl+S does nothing with an old text, and enabled as soon as its
    // conversion is shown, while the rest of the text still goes in; Ctrl+S then saves the
    // whole conversion, never the part already in the text area.
    void saveItemWaitsForTheConversionOnly() {
        regler(u"WindowsANSI"_s, u"UTF8"_s, false, {});
        QTemporaryDir dir;
        QByteArray bytes;
        // The literal is cut after \xe9 because a hexadecimal escape takes all the hex digits that
        // follow, and the next letter, e, is one. The 300000 lines make the conversion long enough
        // to be seen unfinished.
        for (int i = 0; i < 300000; ++i) bytes += "ligne " + QByteArray::number(i) + " cr\xe8me br\xfbl\xe9" "e\r\n";
        const QString in = longFile(dir, bytes), out = dir.filePath(u"out.txt"_s);
        QVERIFY(!in.isEmpty());
        QVERIFY(showWindow());
        // Stays in the queue if the first Ctrl+S does nothing, and so serves the second one, which
        // must open the save dialog.
        Plat::queueFileAnswer(out);
        w->ActOuvrF(in);
        // ActOuvrF() comes back before the conversion is done, so this must be checked before any
        // events are processed.
        QVERIFY(w->SauvFichAttend());
        QVERIFY(!FichierSauvFich()->isEnabled());
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // A shortcut refreshes the enabling of the items first; this shows that the refresh does
        // not enable the save item while the conversion is awaited.
        QVERIFY(!FichierSauvFich()->isEnabled());
        // Only saving waits: the idle flag is still up, so the other commands remain available.
        QVERIFY(FichierOuvrFich()->isEnabled());
        QVERIFY(!QFile::exists(out));

        QTRY_VERIFY_WITH_TIMEOUT(!w->SauvFichAttend(), 60000);
        QVERIFY(w->ApercuEnCours());  // the text still goes in
        QVERIFY(FichierSauvFich()->isEnabled());
        QVERIFY(w->PushButtSauvFich->isEnabled());
        QVERIFY(w->TextAreaFich->document()->characterCount() < bytes.size());
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // A single record means that the first Ctrl+S opened nothing, and that the second asked
        // for a destination without any message before it.
        QCOMPARE(Plat::dialogRecords().size(), 1);
        QCOMPARE(Plat::dialogRecords()[0].kind, Plat::DialogKind::Save);
        QFile saved(out);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The accented bytes used here have the same meaning in Latin-1 and Windows-1252, so
        // fromLatin1() gives the expected text. Its UTF-8 form is longer than the source: the
        // single byte E8 of "è" becomes C3 A8.
        QVERIFY(saved.readAll() == QString::fromLatin1(bytes).toUtf8());

        // A settings change holds both again until its conversion is shown.
        w->PopupEoF->setCurrentIndex(1);  // LF
        QVERIFY(!FichierSauvFich()->isEnabled());
        QVERIFY(!w->PushButtSauvFich->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w->SauvFichAttend(), 60000);
        QVERIFY(FichierSauvFich()->isEnabled());
        QVERIFY(w->PushButtSauvFich->isEnabled());
        // Lets the preview finish before the window is hidden, so that no filling goes on into the
        // next test.
        QTRY_VERIFY_WITH_TIMEOUT(!w->ApercuEnCours(), 60000);
        w->hide();
    }

    // ---- The handler contract ---------------------------------------------------------------

    void aBusyCommandDoesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("itemEnabled");
        // Two rows for each command: one where the item was already disabled at the selection, one
        // where it was enabled and the program became busy afterwards.
        for (const QString& n : MenuBar1::CommandItemsRegistrationOrder()) {
            QTest::addRow("%s item disabled", qPrintable(n)) << n << false;
            QTest::addRow("%s busy since the selection", qPrintable(n)) << n << true;
        }
    }
    void aBusyCommandDoesNothing() {
        QFETCH(QString, name);
        QFETCH(bool, itemEnabled);
        // Chosen so that a command that did run would leave a trace: a sort would reorder the
        // rules, a check would remove the empty search, and either would replace the "stale"
        // preview.
        regler(u"UTF8"_s, u"UTF8"_s, true, {{u"a"_s, u"1"_s}, {u""_s, u"2"_s}, {u"ccc"_s, u"3"_s}}, "a ccc");
        Fncts::DrapMenu = itemEnabled;
        // The items take the first value of the flag, and the line after it then lowers the flag
        // in both cases. In the second kind of row, the handler itself therefore has to notice
        // that the program is busy.
        app->Event_MenuBarSelected();
        Fncts::DrapMenu = false;
        // Alt and Shift are held because Préférences then opens a folder or beeps instead of
        // showing its window; neither may happen either.
        Plat::setFakeKeys(true, false, true);

        // The name is still reported as handled, even though the command does nothing.
        QVERIFY(app->HandleMenu(name));

        QCOMPARE(Plat::dialogRecords().size(), 0);
        QCOMPARE(Plat::beepCount(), 0);
        QCOMPARE(Plat::desktopRecords().size(), 0);
        QCOMPARE(modales.vues, QStringList());
        // The donation command sets this flag, and init() clears it, so it shows whether that
        // command got through.
        QVERIFY(!app->DejaDonne);
        QCOMPARE(rech(), QStringList({u"a"_s, u""_s, u"ccc"_s}));
        QCOMPARE(w->TextAreaFich->toPlainText(), u"stale"_s);
    }

    // ---- Commands ---------------------------------------------------------------------------

    void commandsHandOver_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The text column holds a title for a file dialog and the message itself for a message
        // box.
        QTest::newRow("open") << u"FichierOuvrFich"_s << int(Plat::DialogKind::Open)
                              << Localisation::Txt_SelectFichAreEncod();
        // Nothing is loaded, so the save asks first whether to save an unchanged text.
        QTest::newRow("save") << u"FichierSauvFich"_s << int(Plat::DialogKind::Message)
                              << Localisation::Txt_FichPasModif();
        QTest::newRow("open list") << u"FichierOuvrListRR"_s << int(Plat::DialogKind::Open)
                                   << Localisation::Txt_SelectFichDeMotsRR();
        QTest::newRow("open two lists") << u"FichierOuvr2ListRR"_s << int(Plat::DialogKind::Open)
                                        << Localisation::Txt_SelectFichDeMotsRech();
        QTest::newRow("save list") << u"FichierSauvListRR"_s << int(Plat::DialogKind::Save)
                                   << Localisation::Txt_SelectDossSauv();
    }
    void commandsHandOver() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, text);
        regler(u"UTF8"_s, u"UTF8"_s, false, {});
        // Replaces the "?" left by regler() with the mark of an unchanged text, the case in which
        // the save command asks before going on.
        w->StTextModif->setText(kEgal);
        QVERIFY(app->HandleMenu(name));
        const auto recs = Plat::dialogRecords();
        QVERIFY(!recs.isEmpty());
        // Only the first record is compared, as a command may go on to show others after it.
        QCOMPARE(int(recs[0].kind), kind);
        QCOMPARE(kind == int(Plat::DialogKind::Message) ? recs[0].message : recs[0].title, text);
        // A command lowers the flag at most for its own duration; left down, it would block every
        // later command.
        QVERIFY(Fncts::DrapMenu);
    }

    void help_data() {
        // The answer is the position of the button counted from 1, in the order of the labels
        // checked below, and 0 when the box is closed without a choice.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("Lire À propos") << 1 << QStringList{u"WinInfos"_s} << QStringList();
        QTest::newRow("Fermer") << 2 << QStringList() << QStringList();
        QTest::newRow("FAQ") << 3 << QStringList() << QStringList{URLAideFAQ};
        QTest::newRow("closed") << 0 << QStringList() << QStringList();
    }
    void help() {
        QFETCH(int, answer);
        QFETCH(QStringList, windows);
        QFETCH(QStringList, pages);
        Plat::queueDialogAnswer(answer);
        QVERIFY(app->HandleMenu(u"AideAide"_s));
        const auto msgs = messages();
        QCOMPARE(msgs.size(), 1);
        QCOMPARE(msgs[0].message, u"L'aide n'est pas disponible pour Orvandel.\n"
                                  u"Veuillez lire “À propos de Orvandel”.\n"
                                  u" \n"
                                  u"Cette version a été compilée pour "_s +
                                      Fncts::TypeCompil() + u" le 2024-04-19\u00A017:15\u00A0CET."_s);
        QCOMPARE(msgs[0].explanation, QString());
        QCOMPARE(msgs[0].buttons, QStringList({u"Lire À propos"_s, u"Fermer"_s, u"FAQ"_s}));
        QCOMPARE(msgs[0].icon, 0);
        QCOMPARE(Plat::beepCount(), 0);
        // Choosing the first button opens a modal window, which the filter records and closes;
        // without that, HandleMenu() would not return.
        QCOMPARE(modales.vues, windows);
        QCOMPARE(urls(), pages);
        QVERIFY(Fncts::DrapMenu);
    }

    void preferences_data() {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QString>("folder");  // "exists", "missing" or "none"
        QTest::addColumn<QString>("outcome");  // "dialog", "folder" or "beep"
        // The folder is opened only with both keys held. Either key alone gives the ordinary
        // window, although the folder exists in those rows too.
        QTest::newRow("no key") << false << false << u"exists"_s << u"dialog"_s;
        QTest::newRow("Shift") << true << false << u"exists"_s << u"dialog"_s;
        QTest::newRow("Alt") << false << true << u"exists"_s << u"dialog"_s;
        QTest::newRow("Shift Alt, folder") << true << true << u"exists"_s << u"folder"_s;
        QTest::newRow("Shift Alt, folder gone") << true << true << u"missing"_s << u"beep"_s;
        QTest::newRow("Shift Alt, no folder") << true << true << u"none"_s << u"beep"_s;
    }
    void preferences() {
        QFETCH(bool, shift);
        QFETCH(bool, alt);
        QFETCH(QString, folder);
        QFETCH(QString, outcome);
        // Lives until the end of the test, so in the "exists" rows the folder is still on disk
        // when the command looks for it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (folder == u"exists"_s) Fncts::DossierPref = dir.path();
        // A path inside the new temporary folder that nothing creates, so it is sure to be
        // missing. For "none", the setting stays empty, as init() left it.
        if (folder == u"missing"_s) Fncts::DossierPref = dir.filePath(u"gone"_s);
        // The arguments are Alt first and Shift last, not the order of the test columns.
        Plat::setFakeKeys(alt, false, shift);
        QVERIFY(app->HandleMenu(u"ApplePrefs"_s));
        QCOMPARE(modales.vues, outcome == u"dialog"_s ? QStringList{u"WinPrefs"_s} : QStringList());
        QCOMPARE(urls(), outcome == u"folder"_s ? QStringList{QUrl::fromLocalFile(dir.path()).toString()}
                                                : QStringList());
        QCOMPARE(Plat::beepCount(), outcome == u"beep"_s ? 1 : 0);
        QCOMPARE(Plat::dialogRecords().size(), 0);
    }

    // init() clears DejaDonne before the test, so finding it true proves that the command set it.
    void donateSetsTheFlagAndOpensThePage() {
        QVERIFY(app->HandleMenu(u"AppleDon"_s));
        QVERIFY(app->DejaDonne);
        QCOMPARE(urls(), QStringList{URLPageDon});
        QCOMPARE(modales.vues, QStringList());
    }

    void makersAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pathAndQuery");
        QTest::newRow("help") << URLAideFAQ << u"/Kalvo/PgAide/Orvandel_FAQ.html"_s;
        QTest::newRow("version file") << URLVerMaJ << u"/Kalvo/NtVers/Orvandel_V.txt"_s;
        QTest::newRow("history") << URLHistoVerMaJ << u"/Kalvo/NtVers/Orvandel_AffV.html"_s;
        QTest::newRow("donation") << URLPageDon << u"/site/PayPage.html?Orvandel"_s;
    }
    void makersAddresses() {
        QFETCH(QString, url);
        QFETCH(QString, pathAndQuery);
        // StrictMode refuses an address with badly encoded characters, which the default mode
        // would quietly correct.
        const QUrl u(url, QUrl::StrictMode);
        QVERIFY(u.isValid());
        QCOMPARE(u.scheme(), u"https"_s);
        // The host is compared with that of the author's site rather than spelled out, and two
        // invalid addresses would both give an empty host; the check after it rules that out.
        QCOMPARE(u.host(), QUrl(URLSiteAuteurs).host());
        QVERIFY(!u.host().isEmpty());
        // With the scheme and the authority removed, only the path and the query remain:
        // "/site/PayPage.html?Orvandel" for the donation page.
        QCOMPARE(u.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority), pathAndQuery);
    }

    // ---- Sort and check ---------------------------------------------------------------------

    void sortOrdersByLengthAndRefreshes() {
        regler(u"UTF8"_s, u"UTF8"_s, true,
               {{u"a"_s, u"1"_s}, {u"bb"_s, u"2"_s}, {u"ccc"_s, u"3"_s}, {u"dd"_s, u"4"_s}}, "a bb ccc dd");
        QVERIFY(app->HandleMenu(u"FichierTriListRR"_s));
        // Longest search first; "bb" and "dd" have the same length and keep the order in which
        // they were entered.
        const QStringList trie({u"ccc"_s, u"bb"_s, u"dd"_s, u"a"_s});
        QCOMPARE(rech(), trie);
        // The replacements must move with their searches: "ccc" was third with "3", so "3" now
        // comes first.
        QCOMPARE(w->ThLBoxRepl.mid(1), QStringList({u"3"_s, u"2"_s, u"4"_s, u"1"_s}));
        QCOMPARE(rechAffichees(), trie);
        QCOMPARE(w->TextAreaFich->toPlainText(), u"1 2 3 4"_s);
        QCOMPARE(w->StTextModif->text(), kDiff);
        QCOMPARE(Plat::dialogRecords().size(), 0);
    }

    void sortLeavesPlaceholdersInTheRules() {
        // The placeholder stands for a line break in a rule. The rule "ab" plus placeholder
        // matches "ab\n" and gives "Z", then "x" gives "y", hence "Zy". The rule list must still
        // hold the placeholder afterwards, not a real line break.
        const QString eol = Rules::kDefaultEoFPlaceholder;
        regler(u"UTF8"_s, u"UTF8"_s, true, {{u"x"_s, u"y"_s}, {u"ab"_s + eol, u"Z"_s}}, "ab\nx");
        QVERIFY(app->HandleMenu(u"FichierTriListRR"_s));
        QCOMPARE(w->TextAreaFich->toPlainText(), u"Zy"_s);
        QCOMPARE(rech(), QStringList({u"ab"_s + eol, u"x"_s}));
    }

    void markAfterTheRefresh_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<bool>("rules");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("mark");
        // The encodings differ here, yet with no text loaded there is nothing to convert and the
        // mark stays "=".
        QTest::newRow("no file, only the encoding row") << u"UTF8"_s << u"WindowsANSI"_s << true << QByteArray()
                                                         << u""_s << kEgal;
        QTest::newRow("nothing changes") << u"UTF8"_s << u"UTF8"_s << false << QByteArray("abc") << u"abc"_s
                                         << kEgal;
        QTest::newRow("encodings differ") << u"WindowsANSI"_s << u"UTF8"_s << false << QByteArray("abc")
                                          << u"abc"_s << kDiff;
        // A change of letter case alone counts as a difference: the rule turns "abc" into "ABC".
        QTest::newRow("letter case only") << u"UTF8"_s << u"UTF8"_s << true << QByteArray("abc") << u"ABC"_s
                                          << kDiff;
        // Text the destination cannot hold, which the save refuses.
        QTest::newRow("the destination cannot hold it") << u"UTF8"_s << u"ASCII"_s << false
                                                        << QByteArray("\xC3\xA9 \xE2\x82\xAC") << u"\u00E9 \u20AC"_s
                                                        << u"#"_s;
        // Cleaned and marked "#" as after a settings change: the save writes it cleaned.
        QTest::newRow("invalid in the source") << u"UTF8"_s << u"UTF8"_s << false << QByteArray("a\xFF")
                                               << u"a"_s << u"#"_s;
    }
    void markAfterTheRefresh() {
        QFETCH(QString, src);
        QFETCH(QString, dest);
        QFETCH(bool, rules);
        QFETCH(QByteArray, text);
        QFETCH(QString, preview);
        QFETCH(QString, mark);
        // With no rule, or a single valid one, neither sorting nor checking changes the list, so
        // both commands must end in the same preview and mark. The settings are loaded again each
        // time so that the second command starts from "stale" and "?" too.
        for (const QString& cmd : {u"FichierTriListRR"_s, u"FichierVrifListRR"_s}) {
            regler(src, dest, rules, rules && !text.isEmpty() ? QList<Regle>{{u"abc"_s, u"ABC"_s}} : QList<Regle>{},
                   text);
            QVERIFY(app->HandleMenu(cmd));
            if (!preview.isNull()) QCOMPARE(w->TextAreaFich->toPlainText(), preview);
            QCOMPARE(w->StTextModif->text(), mark);
            // Even the rows marked "#" stay silent: a refresh shows the problem through the mark,
            // not through a sound.
            QCOMPARE(Plat::beepCount(), 0);
        }
    }

    void checkReportsRemovedRows_data() {
        QTest::addColumn<QList<Regle>>("rules");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("alert");
        QTest::newRow("nothing removed") << QList<Regle>{{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}}
                                         << QStringList({u"a"_s, u"b"_s}) << false;
        // The rule after the removed one must keep its own replacement: "b" goes with "3", so "a
        // b" becomes "1 3". If only the search list were shortened, "b" would take "2".
        QTest::newRow("an empty search removed") << QList<Regle>{{u"a"_s, u"1"_s}, {u""_s, u"2"_s}, {u"b"_s, u"3"_s}}
                                                 << QStringList({u"a"_s, u"b"_s}) << true;
    }
    void checkReportsRemovedRows() {
        QFETCH(QList<Regle>, rules);
        QFETCH(QStringList, kept);
        QFETCH(bool, alert);
        regler(u"UTF8"_s, u"UTF8"_s, true, rules, "a b");
        QVERIFY(app->HandleMenu(u"FichierVrifListRR"_s));
        QCOMPARE(rech(), kept);
        QCOMPARE(rechAffichees(), kept);
        QCOMPARE(w->TextAreaFich->toPlainText(), alert ? u"1 3"_s : u"1 2"_s);
        QCOMPARE(w->StTextModif->text(), kDiff);
        const auto msgs = messages();
        QCOMPARE(Plat::beepCount(), alert ? 1 : 0);
        QCOMPARE(msgs.size(), alert ? 1 : 0);
        if (alert) {
            QCOMPARE(msgs[0].message, Localisation::Txt_AlerteListeRR());
            QCOMPARE(msgs[0].buttons.value(0), u"Ok"_s);
            // Joining all the labels gives "Ok" only if the others are empty, so the list may have
            // empty entries but no second real button.
            QCOMPARE(msgs[0].buttons.join(QString()), u"Ok"_s);
            QCOMPARE(msgs[0].icon, 0);
        }
    }

    // ---- The Edit commands ------------------------------------------------------------------

    // Édition › Effacer and the other commands that change a text leave the read-only preview
    // as it is, and its mark with it.
    void editCommandsLeaveThePreview_data() {
        QTest::addColumn<QString>("name");
        for (const char* n : {"EditClear", "EditCut", "EditPaste", "EditUndo"}) QTest::newRow(n) << QString::fromLatin1(n);
    }
    void editCommandsLeaveThePreview() {
        QFETCH(QString, name);
        regler(u"UTF8"_s, u"UTF8"_s, false, {});
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A disabled widget cannot take the focus, and the edit commands act on the widget that
        // has it.
        w->TextAreaFich->setEnabled(true);
        w->TextAreaFich->setPlainText(u"aperçu"_s);
        w->StTextModif->setText(kDiff);
        // Differs from the preview, so a paste that went through would be visible.
        QGuiApplication::clipboard()->setText(u"collé"_s);
        w->TextAreaFich->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->TextAreaFich));
        // With the whole text selected, a cut, a clear or a paste would have something to act on;
        // without a selection, the first two would change nothing in any case.
        QTest::keyClick(w->TextAreaFich, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->TextAreaFich->textCursor().selectedText(), u"aperçu"_s);
        MenuBar1::Item(name)->trigger();
        QCOMPARE(w->TextAreaFich->toPlainText(), u"aperçu"_s);
        QCOMPARE(w->StTextModif->text(), kDiff);
        // Copying from it still works.
        QTest::keyClick(w->TextAreaFich, Qt::Key_C, Qt::ControlModifier);
        // The clipboard held another text before the command, so this one has to come from the
        // preview.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"aperçu"_s);
    }

    // Copying the preview, with Édition › Tout sélectionner then Copier or with the area's own
    // Ctrl+C, gives the converted text: a long line that the area shows over several blocks
    // comes back whole, and the line breaks as they are.
    void copyThePreview() {
        regler(u"WindowsANSI"_s, u"UTF8"_s, false, {});
        QTemporaryDir dir;
        QByteArray bytes;
        // One line of 3000 times 13 characters, 39000 in all, far longer than the ordinary lines
        // added after it.
        for (int i = 0; i < 3000; ++i) bytes += "cr\xe8me br\xfbl\xe9" "e ";
        bytes += "\r\n";
        for (int i = 0; i < 100; ++i) bytes += "ligne " + QByteArray::number(i) + "\r\n";
        const QString in = longFile(dir, bytes);
        QVERIFY(!in.isEmpty());
        QVERIFY(showWindow());
        w->ActOuvrF(in);
        // The area must hold the whole text before it is selected, otherwise the copy would stop
        // at the part already filled in.
        QTRY_VERIFY_WITH_TIMEOUT(!w->ApercuEnCours(), 60000);
        int longest = 0;
        for (QTextBlock b = w->TextAreaFich->document()->begin(); b.isValid(); b = b.next())
            longest = qMax(longest, b.length() - 1);
        QVERIFY(longest <= PreviewDisplay::kLongestBlock);

        // Holds the \r\n pairs of the file, so the copy must give back the real line breaks, and
        // none where the area cuts the long line.
        const QString attendu = QString::fromLatin1(bytes);
        w->TextAreaFich->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->TextAreaFich));
        QGuiApplication::clipboard()->clear();
        MenuBar1::Item(u"EditSelectAll"_s)->trigger();
        MenuBar1::Item(u"EditCopy"_s)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), attendu);
        // Emptied again so that Ctrl+C cannot pass thanks to the text left by the menu command.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(w->TextAreaFich, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), attendu);
    }

    // In the rule list, Ctrl+A selects every row and Ctrl+C copies the selected rows: search,
    // TAB, replacement, one row per line.
    void ruleListSelectAllAndCopy() {
        regler(u"UTF8"_s, u"UTF8"_s, true, {{u"a"_s, u"1"_s}, {u"ccc"_s, u"3"_s}});
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTableWidget* box = w->ListBoxRechRempl;
        QVERIFY(box->isEnabled());
        box->clearSelection();
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // Starts at row 0: the encoding row is selected and copied like the rules.
        for (int r = 0; r < box->rowCount(); ++r) QVERIFY(RuleCells::rowSelected(box, r));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        // Read from the table because its text depends on the settings; column 1 is the search
        // side and column 2 the replacement side.
        const QString ligne0 = RuleCells::textAt(box, 0, 1) + u'\t' + RuleCells::textAt(box, 0, 2);
        QCOMPARE(QGuiApplication::clipboard()->text(), ligne0 + u"\na\t1\nccc\t3"_s);

        box->clearSelection();
        // Row 2 is selected before row 1 on purpose: the copy must follow the order of the table
        // and not that of the selection.
        RuleCells::setRowSelected(box, 2, true);
        RuleCells::setRowSelected(box, 1, true);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"a\t1\nccc\t3"_s);
        // Copying must leave the rules themselves as they were.
        QCOMPARE(rech(), QStringList({u"a"_s, u"ccc"_s}));
    }
};

// The test class carries Q_OBJECT inside a .cpp file, so the moc output is included below, after
// the class definition it needs.
ORV_TEST_MAIN(TestMenus)
#include "test_menus.moc"
