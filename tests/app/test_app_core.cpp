/*
 * Checks the application object's life and version data, the file types, and the menu bar with the
 * commands behind it. Tests that need an App create a local one and register it before they use
 * menus, since the enabling and the handlers work through the registered instance. The menu bar is
 * a single object that outlives them, so enabled states pass from one test to the next. A command
 * travels from a triggered menu item to the handler registered under the item's name, and an
 * exception thrown there ends up as a recorded dialog.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <stdexcept>

#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "menus/menubar1.h"
#include "testmain.h"

using namespace Qt::StringLiterals;

namespace {

// Returns the object names in menu order, separators included, so that one list comparison catches
// a missing, extra or misplaced entry.
QStringList entryNames(QMenu* menu) {
    QStringList names;
    for (QAction* a : menu->actions()) names << a->objectName();
    return names;
}

}  // namespace

class TestAppCore : public QObject {
    Q_OBJECT
private slots:
    void init() { Plat::resetFakes(); }

    void accessorFollowsRegistration() {
        QVERIFY(!App::instance());
        {
            App app;
            // Constructing an App is not enough: instance() stays null until registerApp() is
            // called.
            QVERIFY(!App::instance());
            app.Constructor();
            // Creation state: what the preferences reader has not yet set reads False.
            QVERIFY(app.EncodFich.isEmpty());
            QVERIFY(!app.DrapAlertBatch && !app.DrapVrifListRR && !app.DrapNomEncod);
            QVERIFY(!app.DateDuJour.isValid() && app.DerEltSelect.isEmpty());
            app.registerApp();
            QCOMPARE(App::instance(), &app);
            QCOMPARE(App::instance(), &app);
        }
        // The App has just gone out of scope, and its end must clear the accessor, or later tests
        // would reach a destroyed object.
        QVERIFY(!App::instance());
    }

    void versionData() {
        App app;
        app.SetVersionData();
        QCOMPARE(QCoreApplication::applicationVersion(), u"1.5.7"_s);
        QCOMPARE(QCoreApplication::applicationName(), u"Orvandel"_s);
        QCOMPARE(App::StageCode, 3);
        QVERIFY(App::IsEventImplemented(u"Opening"_s));
        QVERIFY(App::IsEventImplemented(u"MenuBarSelected"_s));
        QVERIFY(!App::IsEventImplemented(u"Close"_s));
    }

    // ---- File types ---------------------------------------------------------------------

    void extInFileType_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("text");
        // The match ignores case but takes the extension whole and with its dot: ".TXT" counts as
        // text, while "txt", ".text" and ".tx" do not.
        for (const char* e : {".txt", ".csv", ".html", ".htm", ".xml", ".TXT", ".Xml"})
            QTest::newRow(e) << QString::fromLatin1(e) << true;
        // The empty extension gets the row name "none", so that its row can be recognised in the
        // test output.
        for (const char* e : {"", "txt", ".text", ".md", ".*", ".tx", ".txt;"})
            QTest::newRow(*e ? e : "none") << QString::fromLatin1(e) << false;
    }
    void extInFileType() {
        QFETCH(QString, extension);
        QFETCH(bool, text);
        App app;
        QCOMPARE(app.ExtInFileType(extension), text);
    }

    void fileTypesAndTheirTextForms() {
        FileTypes::Initialize();
        // The second call is deliberate: initialising twice must still leave three types, not six.
        FileTypes::Initialize();
        const auto all = FileTypes::AllFileTypes();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].Name, u"text_almost"_s);
        QCOMPARE(all[1].Name, u"any"_s);
        QCOMPARE(all[2].Name, u"text"_s);
        QCOMPARE(FileTypes::Text(FileTypes::QuasiText()), u"text_almost"_s);
        QCOMPARE(FileTypes::Text(FileTypes::Any()), u"any"_s);
        QCOMPARE(FileTypes::Text(FileTypes::QueText()), u"text"_s);
        QCOMPARE(FileTypes::Registered(), QStringList({u"text_almost"_s, u"any"_s, u"text"_s}));
        // The type "any" yields an empty list of extensions, while "text" yields its single one.
        QCOMPARE(FileTypes::FilterExtensions(u"any"_s), QStringList());
        QCOMPARE(FileTypes::FilterExtensions(u"text"_s), QStringList({u".txt"_s}));
    }

    // ---- Menu bar -----------------------------------------------------------------------

    void menuBarIsBuiltOnce() {
        MenuBar1* bar = MenuBar1::instance();
        QCOMPARE(MenuBar1::instance(), bar);
        QStringList titles;
        for (QAction* a : bar->actions()) titles << a->objectName();
        QCOMPARE(titles, QStringList({u"FichMenu"_s, u"EditMenu"_s, u"AideMenu"_s}));
        auto* fich = bar->findChild<QMenu*>(u"FichMenu"_s);
        auto* edit = bar->findChild<QMenu*>(u"EditMenu"_s);
        auto* aide = bar->findChild<QMenu*>(u"AideMenu"_s);
        QVERIFY(fich && edit && aide);
        QCOMPARE(entryNames(fich),
                 QStringList({u"FichierOuvrFich"_s, u"FichierSauvFich"_s, u"UntitledSeparator0"_s,
                              u"FichierOuvrListRR"_s, u"FichierOuvr2ListRR"_s, u"FichierSauvListRR"_s,
                              u"FichierVrifListRR"_s, u"FichierTriListRR"_s, u"UntitledSeparator2"_s,
                              u"FichierQuitter"_s}));
        QCOMPARE(entryNames(edit),
                 QStringList({u"EditUndo"_s, u"UntitledSeparator3"_s, u"EditCut"_s, u"EditCopy"_s,
                              u"EditPaste"_s, u"EditClear"_s, u"EditSelectAll"_s,
                              u"UntitledSeparator1"_s, u"ApplePrefs"_s}));
        QCOMPARE(entryNames(aide),
                 QStringList({u"AideAide"_s, u"UntitledSeparator4"_s, u"AppleApropos"_s, u"AppleDon"_s,
                              u"UntitledSeparator"_s, u"AppleVMaJ"_s}));
        const auto item = [bar](const QString& n) { return bar->findChild<QAction*>(n); };
        QCOMPARE(item(u"FichierQuitter"_s)->text(), u"E&xit"_s);
        // The ampersand marks the letter used as the keyboard mnemonic and is part of the stored
        // text.
        QCOMPARE(item(u"EditUndo"_s)->text(), u"&Undo"_s);
        QCOMPARE(item(u"FichierSauvFich"_s)->text(), u"Enregistrer sous\u2026"_s);
        QCOMPARE(item(u"FichierOuvrListRR"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+O"_s));
        // These items must show no shortcut at all, and each name is passed on so that a failure
        // tells which item it was.
        for (const QString& n : {u"FichierQuitter"_s, u"EditClear"_s, u"AppleApropos"_s, u"AppleDon"_s,
                                 u"AppleVMaJ"_s})
            QVERIFY2(item(n)->shortcut().isEmpty(), qPrintable(n));
        QVERIFY(item(u"UntitledSeparator"_s)->isSeparator());
    }

    void menuBarSelectedFollowsIdleFlag_data() {
        QTest::addColumn<bool>("idle");
        QTest::newRow("idle") << true;
        QTest::newRow("busy") << false;
    }
    void menuBarSelectedFollowsIdleFlag() {
        QFETCH(bool, idle);
        App app;
        app.MenuBar = MenuBar1::instance();
        app.registerApp();
        // This flag is all that differs between the rows, and the twelve commands are expected to
        // take exactly its value.
        Fncts::DrapMenu = idle;
        // Showing any menu runs the enabling first.
        Q_EMIT app.MenuBar->findChild<QMenu*>(u"AideMenu"_s)->aboutToShow();
        const QStringList commands = MenuBar1::CommandItemsEnablingOrder();
        QCOMPARE(commands.size(), 12);
        // The signal came from the help menu alone, yet commands of all three menus are checked:
        // showing one menu updates the whole bar.
        for (const QString& n : commands) QCOMPARE(MenuBar1::Item(n)->isEnabled(), idle);
        // Quitting and the standard edit items are not among the commands that follow the flag, so
        // they must stay enabled in the busy row too.
        for (const QString& n : {u"FichierQuitter"_s, u"EditCut"_s, u"EditSelectAll"_s})
            QVERIFY(MenuBar1::Item(n)->isEnabled());
        // A later change of the flag shows only at the next selection.
        Fncts::DrapMenu = !idle;
        QCOMPARE(MenuBar1::Item(u"AppleDon"_s)->isEnabled(), idle);
    }

    void commandsAreRegisteredByName() {
        // With no App registered there is nothing to attach the handlers to, and the call must
        // throw. This has to come before the local App is created.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ApplicationAddMenuHandlers());
        App app;
        app.MenuBar = MenuBar1::instance();
        app.registerApp();
        ApplicationAddMenuHandlers();
        QCOMPARE(app.MenuHandlerNames(),
                 QStringList({u"AppleApropos"_s, u"AideAide"_s, u"AppleVMaJ"_s, u"FichierOuvrFich"_s,
                              u"FichierSauvFich"_s, u"ApplePrefs"_s, u"AppleDon"_s,
                              u"FichierOuvrListRR"_s, u"FichierSauvListRR"_s, u"FichierOuvr2ListRR"_s,
                              u"FichierTriListRR"_s, u"FichierVrifListRR"_s}));
        // Runs each registered command once by its name, and each must return true.
        for (const QString& n : app.MenuHandlerNames()) QVERIFY2(app.HandleMenu(n), qPrintable(n));

        // Choosing an item runs the handler registered under its name, and only that one.
        QStringList ran;
        // Registering a name again replaces the earlier handler, as the single entry in ran shows
        // below. The name is captured by value because the loop variable is gone by the time the
        // item is triggered.
        for (const QString& n : app.MenuHandlerNames())
            app.AddMenuHandler(n, [&ran, n] { ran << n; return true; });
        // QAction::trigger() does nothing on a disabled action, and the shared bar may still be
        // disabled from the busy row of an earlier test.
        MenuBar1::Item(u"FichierOuvrFich"_s)->setEnabled(true);
        MenuBar1::Item(u"FichierOuvrFich"_s)->trigger();
        QCOMPARE(ran, QStringList({u"FichierOuvrFich"_s}));
    }

    void aThrowingCommandIsReportedAndGoesNoFurther() {
        App app;
        app.MenuBar = MenuBar1::instance();
        app.registerApp();
        // The return type is spelled out because a body that only throws would be deduced as void
        // and would not fit a handler that returns bool.
        app.AddMenuHandler(u"AppleVMaJ"_s, []() -> bool { throw std::runtime_error("boom"); });
        MenuBar1::Item(u"AppleVMaJ"_s)->setEnabled(true);
        MenuBar1::Item(u"AppleVMaJ"_s)->trigger();
        const auto recs = Plat::dialogRecords();
        // The exception must not leave trigger(), and it must produce exactly one dialog, whose
        // text names both the command and the exception's own message.
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs[0].kind, Plat::DialogKind::Box);
        QVERIFY(recs[0].message.startsWith(u"Error !\r\nPlease contact the authors.\r\n"_s));
        QVERIFY(recs[0].message.contains(u"AppleVMaJ"_s));
        QVERIFY(recs[0].message.contains(u"boom"_s));
    }
};

ORV_TEST_MAIN(TestAppCore)
#include "test_app_core.moc"
