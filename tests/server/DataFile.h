#pragma once

#include <QString>
#include <QVariantList>

namespace zarimok::test {

// Runs one statement on the server's database file in `dataDir`, while the server is stopped:
// to put a folder into a state the service itself would not make quickly, or at all.
bool runOnDataFile(const QString &dataDir, const QString &statement,
                   const QVariantList &values = {});
// The first column of the first row a query gives; invalid when it gives none or fails.
QVariant firstValueOnDataFile(const QString &dataDir, const QString &query,
                              const QVariantList &values = {});

} // namespace zarimok::test
