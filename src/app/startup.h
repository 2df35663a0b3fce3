#pragma once
// Start-up and end of the process.

#include <QApplication>

// The Qt application of the program: an exception that an event handler lets through is
// reported here instead of unwinding through the event loop.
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
}  // namespace Startup
