#pragma once

#include "RestCall.h"

#include <QList>
#include <QUrl>

namespace zarimok::test {

// Clients posting correct sign-ins back to back (each one hashed), while one more client asks
// `GET /users/me` again and again until the flood is over.
struct LoginFloodPlan
{
    int clients = 16;
    int loginsEach = 3;
    // Without a flood (clients 0): how many times to ask.
    int probesAlone = 200;
    int timeoutMs = 300'000;
};

struct LoginFloodResult
{
    QString failure;
    int loginsAnswered = 0;
    double floodSeconds = 0; // first sign-in sent to last answered
    QList<double> probeLatenciesMs;
    // Per probe, in order: how many sign-ins had been answered when it was.
    QList<int> loginsAnsweredAtProbe;

    double loginsPerSecond() const;
    double probePercentileMs(double p) const;
};

LoginFloodResult runLoginFlood(const QUrl &origin, const TestAccount &account,
                               const LoginFloodPlan &plan);

} // namespace zarimok::test
