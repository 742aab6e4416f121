#include "DataFolderLock.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

DataFolderLock::~DataFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DataFolderLock::acquire(const QString &dataDir, QString *error)
{
    const QByteArray path = QFile::encodeName(QDir(dataDir).filePath(u"zarimok.lock"_s));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = u"cannot create the lock file in "_s + dataDir;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        *error = cause == EWOULDBLOCK ? u"another zarimok-server uses "_s + dataDir
                                      : u"cannot lock the data folder "_s + dataDir;
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace zarimok::server
