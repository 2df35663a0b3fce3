#pragma once
// Start-up and end of the process.

#include <QApplication>

class QTranslator;

// The Qt application of the program: an exception that an event handler lets through is
// reported here instead of unwinding through the event loop. It speaks the system's language
// in Qt's own dialogs and buttons (LoadQtTranslations).
class OrvApplication : public QApplication {
public:
    OrvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

namespace Startup {
// Runs the program in its start-up order, then the event loop; returns the exit code.
// An exception that escapes the start-up or the loop is reported and the run ends with 1.
int run();
// The report of an exception that no routine caught, in a plain box.
void ReportUnhandled(const QString& where);
// Installs Qt's own translations (qtbase) for the language of the default locale, the
// system's unless a default was set: the platform's file dialogs and standard buttons then
// read as the rest of the desktop. The program's texts are its own and do not change, and
// the window stays left to right whatever the language. Returns the translator installed,
// owned by the application, or nullptr when Qt has none for that language.
QTranslator* LoadQtTranslations();
}  // namespace Startup
