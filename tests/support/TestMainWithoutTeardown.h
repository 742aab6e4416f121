#pragma once

#include <QTest>
#include <cstdio>
#include <cstdlib>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define ZARIMOK_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define ZARIMOK_TEST_APPLICATION QGuiApplication
#else
#define ZARIMOK_TEST_APPLICATION QCoreApplication
#endif

// As QTEST_MAIN, but once the test object is gone (its servers stopped, its folders removed)
// the process ends without tearing the application and the libraries down. Qt Multimedia's
// PulseAudio engine can abort inside libpulse while it is torn down at exit
// (pa_pdispatch_run's reference check), after every result has been printed.
#define ZARIMOK_TEST_MAIN_WITHOUT_TEARDOWN(TestObject)                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        ZARIMOK_TEST_APPLICATION app(argc, argv);                                                  \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject tests;                                                                      \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = QTest::qExec(&tests, argc, argv);                                             \
        }                                                                                          \
        std::fflush(nullptr);                                                                      \
        std::_Exit(result);                                                                        \
    }
