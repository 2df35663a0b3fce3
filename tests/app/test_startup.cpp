/*
 * Runs the real start-up inside the test process and checks its order, its exit code and what it
 * leaves behind, then checks the translations it loads for Qt's own widgets. An event filter on
 * the application takes a snapshot when the main window gets its first event, so anything
 * registered later shows up as missing. A timer set before the start acts once the event loop
 * runs, and ends it with a chosen code. Checks come after the shared state, such as the filter,
 * default locale or translator, has been put back.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "app/app.h"
#include "app/filetypes.h"
#include "app/fncts.h"
#include "app/startup.h"
#include "mainwindow/winmain.h"
#include "menus/menubar1.h"
#include "testmain.h"

using namespace Qt::StringLiterals;

namespace {

// What the program looks like at the very first event the main window receives.
struct Seen {
    bool windowSeen = false;
    bool appRegistered = false;
    QStringList handlers;
    // -1 means that no snapshot was taken, which differs from an empty list of encodings.
    qsizetype encodings = -1;
    bool workingUtf8 = false;
    bool menuBarAttached = false;
    QStringList fileTypes;
};

class FirstWindowEvent : public QObject {
public:
    Seen seen;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        // A filter on the application sees events for every object of the main thread before they
        // are delivered. The cast picks out the main window, and the flag keeps later events from
        // overwriting the first picture.
        if (!seen.windowSeen && qobject_cast<WinMain*>(obj)) {
            seen.windowSeen = true;
            App* app = App::instance();
            seen.appRegistered = app != nullptr;
            // Without an application object the fields keep their starting values, so the checks
            // fail instead of the filter crashing.
            if (app) {
                seen.handlers = app->MenuHandlerNames();
                seen.encodings = app->EncodFich.size();
                seen.menuBarAttached = !app->MenuBar.isNull();
            }
            seen.workingUtf8 = Fncts::DefAppEncod == TextEncoding::utf8();
            seen.fileTypes = FileTypes::Registered();
        }
        // Hands the event on, so that watching does not alter the start-up.
        return QObject::eventFilter(obj, ev);
    }
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init() { Plat::resetFakes(); }

    void startsInOrderAndEndsWithTheLoopsCode_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("quit") << 0;
        QTest::newRow("another code") << 7;
    }
    void startsInOrderAndEndsWithTheLoopsCode() {
        QFETCH(int, code);
        QVERIFY(!App::instance());
        FirstWindowEvent spy;
        qApp->installEventFilter(&spy);
        bool windowInLoop = false;
        bool commandHandled = false;
        // No loop runs yet, so the timer stays pending until the one inside Startup::run() handles
        // it. If that loop never started, the two flags would remain false.
        QTimer::singleShot(0, qApp, [&] {
            windowInLoop = WinMain::existing() != nullptr;
            // A command chosen at the first event finds its handler.
            commandHandled = App::instance() && App::instance()->HandleMenu(u"FichierOuvrFich"_s);
            QCoreApplication::exit(code);
        });
        const int result = Startup::run();
        qApp->removeEventFilter(&spy);

        QCOMPARE(result, code);
        QVERIFY(windowInLoop);
        QVERIFY(commandHandled);
        QVERIFY(spy.seen.windowSeen);
        QVERIFY(spy.seen.appRegistered);
        // Compares the order as well as the names.
        QCOMPARE(spy.seen.handlers, MenuBar1::CommandItemsRegistrationOrder());
        QCOMPARE(spy.seen.encodings, qsizetype(TextEncoding::memberCount()));
        QVERIFY(spy.seen.workingUtf8);
        QVERIFY(spy.seen.menuBarAttached);
        QCOMPARE(spy.seen.fileTypes, QStringList({u"text_almost"_s, u"any"_s, u"text"_s}));
        // The end releases the application object and the window.
        QVERIFY(!App::instance());
        QVERIFY(!WinMain::existing());
    }

    // Qt's own dialogs and standard buttons speak the language of the system (here the
    // default locale, which the start-up reads); the window stays left to right.
    void qtDialogsSpeakTheSystemsLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("lookIn");
        QTest::newRow("French") << u"fr_FR"_s << u"Annuler"_s << u"Ouvrir"_s << u"Voir dans :"_s;
        // The empty texts select the weaker check at the end: a translator was loaded and "Cancel"
        // is no longer English.
        QTest::newRow("Arabic, right to left") << u"ar_EG"_s << QString() << QString() << QString();
        QTest::newRow("no translation") << u"C"_s << u"Cancel"_s << u"Open"_s << u"Look in:"_s;
    }
    void qtDialogsSpeakTheSystemsLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, cancel);
        QFETCH(QString, open);
        QFETCH(QString, lookIn);
        // A default-constructed QLocale is a copy of the current default, kept here to be
        // restored.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        QTranslator* const t = Startup::LoadQtTranslations();
        QLocale::setDefault(before);
        QCoreApplication::processEvents();  // the language change reaches the application
        QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // Only Qt's own dialog has the label searched for below; a native one would not show these
        // widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QLabel* const look = dialog.findChild<QLabel*>(u"lookInLabel"_s);
        // The texts are copied while the translator is installed. It is then removed before the
        // first check, since a failed check returns and would leave it to the next row.
        const QString seenCancel = box.button(QDialogButtonBox::Cancel)->text();
        const QString seenOpen = box.button(QDialogButtonBox::Open)->text();
        const QString seenLookIn = look ? look->text() : QString();
        const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
        // The test owns the translator it gets. The pointer may be null when there is nothing to
        // load.
        if (t) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        if (!cancel.isEmpty()) {
            QCOMPARE(seenCancel, cancel);
            QCOMPARE(seenOpen, open);
            QCOMPARE(seenLookIn, lookIn);
        } else {
            QVERIFY(t);
            QVERIFY(seenCancel != u"Cancel"_s);
        }
        // Matters most for Arabic, whose translation would otherwise turn the layout right to
        // left.
        QCOMPARE(direction, Qt::LeftToRight);
    }
};

ORV_TEST_MAIN(TestStartup)
#include "test_startup.moc"
