#pragma once

#include <QList>
#include <QStringList>

namespace zarimok::server {

// Migration n (1-based) brings the schema from version n-1 to n. Append only: a
// released migration never changes, so every existing data folder can catch up.
const QList<QStringList> &schemaMigrations();

} // namespace zarimok::server
