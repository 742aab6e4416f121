#include "DataFile.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

// Runs `statement` on its own connection to the file and gives the query to `read`.
template <typename Read>
void onDataFile(const QString &dataDir, const QString &statement, const QVariantList &values,
                Read read)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"edit"_s);
        db.setDatabaseName(QDir(dataDir).filePath(u"zarimok.sqlite"_s));
        if (db.open()) {
            QSqlQuery query(db);
            bool ok = query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = ok && query.exec();
            read(ok, query);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"edit"_s);
}

} // namespace

bool runOnDataFile(const QString &dataDir, const QString &statement, const QVariantList &values)
{
    bool succeeded = false;
    onDataFile(dataDir, statement, values, [&](bool ok, QSqlQuery &) { succeeded = ok; });
    return succeeded;
}

QVariant firstValueOnDataFile(const QString &dataDir, const QString &query,
                              const QVariantList &values)
{
    QVariant value;
    onDataFile(dataDir, query, values, [&](bool ok, QSqlQuery &rows) {
        if (ok && rows.next())
            value = rows.value(0);
    });
    return value;
}

} // namespace zarimok::test
