#pragma once

#include <QString>
#include <QVariantList>

namespace zarimok::test {

// Runs one statement on the database of the server on `dataDir` (its SQLite file, or the test
// cluster's database for the folder), while the server is stopped:
// to put a folder into a state the service itself would not make quickly, or at all.
bool runOnDataFile(const QString &dataDir, const QString &statement,
                   const QVariantList &values = {});
// The first column of the first row a query gives; invalid when it gives none or fails.
QVariant firstValueOnDataFile(const QString &dataDir, const QString &query,
                              const QVariantList &values = {});
// The first column of every row a query gives.
QVariantList firstColumnOnDataFile(const QString &dataDir, const QString &query,
                                   const QVariantList &values = {});
// The rows a statement changed; -1 when it fails.
int changedRowsOnDataFile(const QString &dataDir, const QString &statement,
                          const QVariantList &values = {});
// The schema version the folder's database records, whichever engine keeps it.
int schemaVersionOnDataFile(const QString &dataDir);
bool setSchemaVersionOnDataFile(const QString &dataDir, int version);

} // namespace zarimok::test
