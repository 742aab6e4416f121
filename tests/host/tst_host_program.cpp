#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// The shipped program, started as a user would start it.
class HostProgramTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // A private home and no session bus: the program touches nothing of the
    // user's, and the secret store is simply absent.
    std::unique_ptr<QProcess> startProgram(const QString &platform,
                                           const QStringList &arguments = {})
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
        environment.insert(u"QT_LOGGING_RULES"_s, u"zarimok.host.info=true"_s);
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u".config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u".local/share"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u".cache"_s));
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                           u"unix:path=/nonexistent/zarimok-test-bus"_s);
        program->setProcessEnvironment(environment);
        program->start(qEnvironmentVariable("ZARIMOK_EXECUTABLE"), arguments);
        return program;
    }

    static void stop(QProcess &program)
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.kill();
        program.waitForFinished(10000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    // Two starts give two independent windows, each at its start size.
    void programOpensItsWindowAtStartSize()
    {
        std::unique_ptr<QProcess> first = startProgram(u"offscreen"_s);
        std::unique_ptr<QProcess> second = startProgram(u"offscreen"_s);
        QVERIFY2(first->waitForStarted(), qPrintable(first->errorString()));
        QVERIFY2(second->waitForStarted(), qPrintable(second->errorString()));

        const QByteArray expected = "main window 1280x800, minimum 900x600";
        QByteArray firstLog;
        QByteArray secondLog;
        QTRY_VERIFY_WITH_TIMEOUT(
            (firstLog += first->readAllStandardError()).contains(expected) &&
                (secondLog += second->readAllStandardError()).contains(expected),
            60000);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(second->state(), QProcess::Running);
        QVERIFY2(!firstLog.contains("error while running Zarimok"), firstLog.constData());
        stop(*first);
        stop(*second);
    }

    // The program takes no options: Qt's own are not read either, so one that names a
    // platform that does not exist changes nothing.
    void qtOptionsOnTheCommandLineAreIgnored()
    {
        std::unique_ptr<QProcess> program =
            startProgram(u"offscreen"_s, {u"-platform"_s, u"no-such-platform"_s});
        QVERIFY2(program->waitForStarted(), qPrintable(program->errorString()));
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += program->readAllStandardError()).contains("main window 1280x800"), 60000);
        QCOMPARE(program->state(), QProcess::Running);
        stop(*program);
    }

    // Qt cannot open a window on a platform that does not exist: the program
    // must say why and end with status 101 rather than abort.
    void windowThatCannotBeCreatedEndsWith101()
    {
        std::unique_ptr<QProcess> program = startProgram(u"no-such-platform"_s);
        QVERIFY2(program->waitForStarted(), qPrintable(program->errorString()));
        QVERIFY(program->waitForFinished(60000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 101);
        const QList<QByteArray> lines = program->readAllStandardError().trimmed().split('\n');
        const QByteArray prefix = "error while running Zarimok: ";
        QVERIFY2(lines.last().startsWith(prefix), lines.last().constData());
        QVERIFY(lines.last().size() > prefix.size());
    }
};

QTEST_GUILESS_MAIN(HostProgramTest)
#include "tst_host_program.moc"
