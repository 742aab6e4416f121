#include "NormalScheduling.h"

#include "LiveKitLogging.h"

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zarimok::livekit {

namespace {

// Without the capability, a thread may raise its priority only up to the realtime limit.
void lowerRealtimeLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0)
        return;
    limit.rlim_cur = 0;
    if (setrlimit(RLIMIT_RTPRIO, &limit) != 0)
        qCWarning(lcLiveKit) << "realtime limit not lowered:" << std::strerror(errno);
}

// Capabilities belong to a thread, and a new thread starts with its creator's: dropping
// the effective one here covers every thread started from this one afterwards.
void dropPriorityCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    constexpr unsigned word = CAP_SYS_NICE / 32;
    constexpr __u32 bit = 1u << (CAP_SYS_NICE % 32);
    if (!(data[word].effective & bit))
        return;
    data[word].effective &= ~bit;
    if (syscall(SYS_capset, &header, data) != 0)
        qCWarning(lcLiveKit) << "priority capability kept:" << std::strerror(errno);
    else
        qCInfo(lcLiveKit) << "media threads kept at normal scheduling";
}

} // namespace

void keepNewThreadsAtNormalScheduling()
{
    lowerRealtimeLimit();
    dropPriorityCapability();
}

} // namespace zarimok::livekit
