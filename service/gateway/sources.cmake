# Gateway client files (paths relative to service/).
list(APPEND SERVICE_SOURCES)
