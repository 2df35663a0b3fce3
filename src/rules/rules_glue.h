#pragma once
// Small helpers shared by the rule-list code of the window.

#include <QString>
#include <exception>

namespace RulesGlue {

inline QString eol() {
    return QStringLiteral("\r\n");
}

// The plain box of an internal inconsistency, with the text given.
void internalError(const QString& text);

// For the list box events bound here: no exception reaches the event loop; it is reported
// as an internal error naming the handler, and the program goes on.
template <class F>
void guarded(const char* where, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        internalError(QStringLiteral("Error ! Please contact the authors.") + eol() +
                      QString::fromLatin1(where) + eol() + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        internalError(QStringLiteral("Error ! Please contact the authors.") + eol() +
                      QString::fromLatin1(where));
    }
}

}  // namespace RulesGlue
