/*
 * Builds the main function of a Qt test program from a test class. One of the two public macros
 * goes once in a test source, at file scope, and expands to a local helper and main. The wrapper
 * takes the application setup code as its variadic argument and places it before the test object
 * is made, so the application outlives the test object inside the helper. The exit code of
 * QTest::qExec is kept and returned only after fb::encerraMotor has run.
 */
#pragma once

// The main function of every test program: QTEST_MAIN's, followed by the
// engine's shutdown once the test object (and the connections it holds) is
// gone, as the program itself ends.

#include "platform/fb/Ambiente.h"

#include <QTest>

// The helper's locals are destroyed when it returns, before main calls the shutdown: these are the
// application made by the setup code and tc.
#define QUORVANE_TEST_MAIN_WRAPPER(TestObject, ...)                                                                 \
    static int quorvaneExecutaTestes(int argc, char *argv[])                                                         \
    {                                                                                                                \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                           \
        __VA_ARGS__                                                                                                  \
        TestObject tc;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                   \
        return QTest::qExec(&tc, argc, argv);                                                                        \
    }                                                                                                                \
    int main(int argc, char *argv[])                                                                                 \
    {                                                                                                                \
        const int rc = quorvaneExecutaTestes(argc, argv);                                                            \
        fb::encerraMotor();                                                                                          \
        return rc;                                                                                                   \
    }

#define QUORVANE_TEST_MAIN(TestObject) QUORVANE_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
// For tests with no widgets: the setup builds a QCoreApplication.
#define QUORVANE_TEST_GUILESS_MAIN(TestObject) \
    QUORVANE_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
