#include "DataFile.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

bool runOnDataFile(const QString &dataDir, const QString &statement, const QVariantList &values)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"edit"_s);
        db.setDatabaseName(QDir(dataDir).filePath(u"zarimok.sqlite"_s));
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = ok && query.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"edit"_s);
    return ok;
}

} // namespace zarimok::test
