#pragma once

#include <QString>

namespace zarimok::server {

// Holds the data folder for this process alone. Two servers on one folder would each keep their
// own gateway clients and sessions in memory, and neither would see the other's messages or
// sign-outs. The lock is the operating system's, on an open file, so it goes with the process
// however that ends (kill -9 included) and never has to be cleaned up by hand.
class DataFolderLock
{
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // False with `error` set when another process holds the folder or the lock file cannot
    // be made.
    bool acquire(const QString &dataDir, QString *error);

private:
    int m_fd = -1;
};

} // namespace zarimok::server
