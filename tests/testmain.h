#pragma once
// Shared set-up for the tests: seams in test mode, data folders isolated.

#include <QStandardPaths>
#include <QtTest>

#include "platform/seams.h"

// Use in place of QTEST_MAIN: a QApplication with the seams in test mode.
#define ORV_TEST_MAIN(TestClass)                              \
    int main(int argc, char** argv) {                         \
        QApplication app(argc, argv);                         \
        QStandardPaths::setTestModeEnabled(true);             \
        Plat::setTestMode(true);                              \
        TestClass tc;                                         \
        return QTest::qExec(&tc, argc, argv);                 \
    }
