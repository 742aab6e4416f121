# Gateway client files (paths relative to service/).
list(APPEND SERVICE_SOURCES
    gateway/GatewayEvents.h
    gateway/GatewayDecoder.h gateway/GatewayDecoder.cpp
    gateway/GatewayMessageFrames.h gateway/GatewayMessageFrames.cpp
    gateway/GatewayHandlers.h gateway/GatewayHandlers.cpp
    gateway/GatewayFrames.h gateway/GatewayFrames.cpp
    gateway/RetryTimer.h gateway/RetryTimer.cpp
    gateway/GatewayClient.h gateway/GatewayClient.cpp)
