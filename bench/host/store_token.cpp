// Stores the session token read from standard input where the program looks for it, so
// that bench/host/footprint-workspace.sh can start the program signed in.

#include "TokenStore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString token = QTextStream(stdin).readLine().trimmed();
    if (token.isEmpty())
        return 1;
    zarimok::TokenStore store;
    QObject::connect(&store, &zarimok::TokenStore::saved, &app,
                     [](bool stored) { QCoreApplication::exit(stored ? 0 : 1); });
    store.save(token);
    return QCoreApplication::exec();
}
