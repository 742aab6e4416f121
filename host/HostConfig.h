#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <variant>

namespace zarimok {

struct AppIdentity
{
    QString productName;
    QString version;
    QString identifier; // reverse-DNS application id
    QString organizationName;
    QString organizationDomain;
};

struct WindowSettings
{
    QString label;
    QString title;
    QSize initialSize;
    QSize minimumSize;
    QUrl content;
};

// Everything the host decides before the window exists.
struct HostConfig
{
    AppIdentity identity;
    WindowSettings window;
};

struct HostConfigError
{
    QString description;
};

using HostConfigResult = std::variant<HostConfig, HostConfigError>;

inline constexpr uint kConfigThreadStackSize = 8 * 1024 * 1024;

// Builds the configuration and checks that the packaged table holds every
// resource the views name.
HostConfigResult buildHostConfig();

// Runs the builder on a thread of its own with an 8 MiB stack and waits for
// it; only ever called before the window exists.
HostConfigResult buildOnConfigThread(const std::function<HostConfigResult()> &builder);

} // namespace zarimok
