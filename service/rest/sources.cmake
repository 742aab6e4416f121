# REST client files (paths relative to service/).
list(APPEND SERVICE_SOURCES
    rest/ApiClient.h rest/ApiClient.cpp
    rest/ApiError.h rest/ApiError.cpp
    rest/ApiRequest.h rest/ApiRequest.cpp
    rest/ApiResult.h
    rest/NoCookieJar.h
    rest/RestLogging.h rest/RestLogging.cpp)
