#pragma once

#include <QString>

namespace zarimok::test {

// A PostgreSQL cluster of this test process's own: Debian's initdb and postgres in a temporary
// folder, reached over a Unix socket there and gone when the process ends (its postmaster is
// told to die with it). Under root it runs as the "postgres" system user, which initdb needs.
class TestPostgres
{
public:
    // True when the tests run on PostgreSQL (ZARIMOK_TEST_DATABASE=postgresql).
    static bool selected();
    // The process's cluster, started on first use; fails the process when it cannot start.
    static TestPostgres &cluster();

    // The postgresql:// address of database `name`, created when it is not there yet.
    QString databaseUrl(const QString &name);
    // A new empty database's address, e.g. for instances that share one.
    QString newDatabaseUrl();
    // The database that stands for the data folder `dataDir`: the same folder, the same
    // database, so a restart on one folder finds its data again.
    QString databaseUrlForFolder(const QString &dataDir);

    ~TestPostgres();
    TestPostgres(const TestPostgres &) = delete;
    TestPostgres &operator=(const TestPostgres &) = delete;

private:
    TestPostgres() = default;
    bool start(QString *error);
    bool runAsOwner(const QStringList &command, QString *output = nullptr) const;

    QString m_root;
    QString m_binDir;
    long m_postmaster = 0;
    unsigned m_ownerUid = 0;
    unsigned m_ownerGid = 0;
};

} // namespace zarimok::test
