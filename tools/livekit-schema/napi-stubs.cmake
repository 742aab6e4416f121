# Writes a C++ source that defines every napi_* symbol the SDK library imports. The
# library was built as a Node addon; we never call its Node entry points, so the
# stubs only satisfy the dynamic linker and answer failure if ever reached.
# cmake -DLIBRARY=<.node file> -DOUTPUT=<.cpp file> -P napi-stubs.cmake
execute_process(COMMAND nm -D --undefined-only ${LIBRARY}
    OUTPUT_VARIABLE imports RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "napi_[A-Za-z0-9_]+" names "${imports}")
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(count EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} imports no napi_* symbol; is it the SDK library?")
endif()
set(text "/* Generated from the imports of the LiveKit SDK library. */\n")
string(APPEND text "#define STUB(name) extern \"C\" __attribute__((visibility(\"default\"))) int name() { return 9; /* napi_generic_failure */ }\n")
foreach(name IN LISTS names)
    string(APPEND text "STUB(${name})\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
