#pragma once
// Small helpers shared by the rule-list code of the window.

#include <QString>
#include <utility>

#include "app/fncts.h"

namespace RulesGlue {

inline QString eol() {
    return QStringLiteral("\r\n");
}

// The plain box of an internal inconsistency, with the text given.
void internalError(const QString& text);

// For the list box events bound here: the shared handler guard.
template <class F>
void guarded(const char* where, F&& body) {
    Fncts::Guarded(where, std::forward<F>(body));
}

}  // namespace RulesGlue
