# The LiveKit adapter: the SDK's C library from npm, its schema generated from the
# installed package, and the media layer implemented on top of it.
# GLOBAL: tests and benchmarks in other folders link the same imported targets.
find_package(Protobuf REQUIRED GLOBAL)
find_program(NODE_EXECUTABLE node REQUIRED)

set(LIVEKIT_PACKAGE ${CMAKE_SOURCE_DIR}/node_modules/@livekit/rtc-ffi-bindings)
set(LIVEKIT_NODE_FILE
    ${CMAKE_SOURCE_DIR}/node_modules/@livekit/rtc-ffi-bindings-linux-x64-gnu/rtc-node.linux-x64-gnu.node)
if(NOT EXISTS ${LIVEKIT_PACKAGE}/proto/ffi_pb.js)
    message(FATAL_ERROR "The LiveKit SDK package is not installed (${LIVEKIT_PACKAGE}): run npm install --no-save --ignore-scripts in the repository root")
endif()
if(NOT EXISTS ${LIVEKIT_NODE_FILE})
    message(FATAL_ERROR "The LiveKit SDK library is missing (${LIVEKIT_NODE_FILE}); "
        "npm skips an optional platform package silently: check package-lock.json and run npm install --no-save --ignore-scripts")
endif()

set(livekit_tools ${CMAKE_SOURCE_DIR}/tools/livekit-schema)
set(livekit_gen ${CMAKE_CURRENT_BINARY_DIR}/livekit-proto)
set(livekit_protos audio_frame data_stream data_track e2ee ffi handle participant room rpc stats
    track track_publication video_frame)
set(livekit_proto_files)
set(livekit_proto_sources)
foreach(p IN LISTS livekit_protos)
    list(APPEND livekit_proto_files ${livekit_gen}/${p}.proto)
    list(APPEND livekit_proto_sources ${livekit_gen}/${p}.pb.cc ${livekit_gen}/${p}.pb.h)
endforeach()
file(GLOB livekit_package_js ${LIVEKIT_PACKAGE}/proto/*_pb.js)

add_custom_command(
    OUTPUT ${livekit_proto_files}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${livekit_gen}
    COMMAND ${NODE_EXECUTABLE} ${livekit_tools}/write-proto.js ${LIVEKIT_PACKAGE}/proto ${livekit_gen}
    DEPENDS ${livekit_package_js} ${livekit_tools}/write-proto.js ${livekit_tools}/schema-walk.js
    COMMENT "Writing the LiveKit schema from the installed package"
    VERBATIM)
add_custom_command(
    OUTPUT ${livekit_proto_sources} ${livekit_gen}/schema.checked
    COMMAND protobuf::protoc -I${livekit_gen} --cpp_out=${livekit_gen}
        --descriptor_set_out=${livekit_gen}/schema.desc --include_imports ${livekit_proto_files}
    COMMAND ${NODE_EXECUTABLE} ${livekit_tools}/check-schema.js ${LIVEKIT_PACKAGE}/proto
        ${livekit_gen}/schema.desc
    COMMAND ${CMAKE_COMMAND} -E touch ${livekit_gen}/schema.checked
    DEPENDS ${livekit_proto_files} ${livekit_tools}/check-schema.js
    COMMENT "Compiling and checking the LiveKit schema"
    VERBATIM)
add_library(zarimok_livekit_proto STATIC ${livekit_proto_sources})
target_include_directories(zarimok_livekit_proto SYSTEM PUBLIC ${livekit_gen})
target_link_libraries(zarimok_livekit_proto PUBLIC protobuf::libprotobuf-lite)
set_target_properties(zarimok_livekit_proto PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The SDK library and the stub of the Node symbols it imports go into one folder of the
# build tree beside the program, loaded from there at the first join.
set(LIVEKIT_RUNTIME_DIR ${CMAKE_BINARY_DIR}/livekit)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/napi_stubs.cpp
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=${LIVEKIT_NODE_FILE}
        -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/napi_stubs.cpp -P ${livekit_tools}/napi-stubs.cmake
    DEPENDS ${LIVEKIT_NODE_FILE} ${livekit_tools}/napi-stubs.cmake
    VERBATIM)
add_library(zarimok_napi_stubs SHARED ${CMAKE_CURRENT_BINARY_DIR}/napi_stubs.cpp)
set_target_properties(zarimok_napi_stubs PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${LIVEKIT_RUNTIME_DIR} OUTPUT_NAME napi-stubs)
add_custom_command(
    OUTPUT ${LIVEKIT_RUNTIME_DIR}/liblivekit_ffi.so
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LIVEKIT_NODE_FILE}
        ${LIVEKIT_RUNTIME_DIR}/liblivekit_ffi.so
    DEPENDS ${LIVEKIT_NODE_FILE}
    VERBATIM)
add_custom_target(zarimok_livekit_runtime ALL
    DEPENDS ${LIVEKIT_RUNTIME_DIR}/liblivekit_ffi.so zarimok_napi_stubs)
# Whatever links the adapter gets the run-time folder built too.
add_dependencies(zarimok_livekit_proto zarimok_livekit_runtime)

list(APPEND VOICE_SOURCES
    livekit/LiveKitLogging.h
    livekit/LiveKitLibrary.h livekit/LiveKitLibrary.cpp
    livekit/FfiClient.h livekit/FfiClient.cpp
    livekit/NormalScheduling.h livekit/NormalScheduling.cpp
    livekit/SampleRing.h
    livekit/AudioSourceSlots.h
    livekit/PlayedHistory.h livekit/PlayedHistory.cpp
    livekit/PlaybackMix.h livekit/PlaybackMix.cpp
    livekit/EchoPathWatch.h livekit/EchoPathWatch.cpp
    livekit/Apm.h livekit/Apm.cpp
    livekit/AudioDeviceChoice.h livekit/AudioDeviceChoice.cpp
    livekit/MicCapture.h livekit/MicCapture.cpp
    livekit/VoiceGate.h livekit/VoiceGate.cpp
    livekit/SpeakerOutput.h livekit/SpeakerOutput.cpp
    livekit/VoiceAudio.h livekit/VoiceAudio.cpp
    livekit/RemoteAudioStream.h livekit/RemoteAudioStream.cpp
    livekit/LiveKitTracks.h livekit/LiveKitTracks.cpp
    livekit/LiveKitParticipants.h livekit/LiveKitParticipants.cpp
    livekit/LiveKitMediaRoom.h livekit/LiveKitMediaRoom.cpp livekit/LiveKitMediaRoomEvents.cpp
    livekit/ConnectFailure.h livekit/ConnectFailure.cpp
    livekit/LatestFrame.h livekit/LatestFrame.cpp
    livekit/VideoBufferCopy.h livekit/VideoBufferCopy.cpp
    livekit/LiveKitRemoteVideo.h livekit/LiveKitRemoteVideo.cpp
    livekit/ShareSources.h livekit/ShareSources.cpp
    livekit/LiveKitScreenShare.h livekit/LiveKitScreenShare.cpp)
list(APPEND VOICE_LIBS zarimok_livekit_proto ${CMAKE_DL_LIBS})
# Programs in the build tree (tests, benchmarks) live in other folders than the
# executable; they find the run-time folder by the build path. An installed program finds
# it relative to its own folder.
set_source_files_properties(livekit/LiveKitLibrary.cpp PROPERTIES
    COMPILE_DEFINITIONS "ZARIMOK_LIVEKIT_BUILD_DIR=\"${LIVEKIT_RUNTIME_DIR}\";ZARIMOK_LIVEKIT_INSTALL_DIR=\"${ZARIMOK_PRIVATE_LIBDIR_FROM_BIN}\"")

# Only the client loads them; they are its private files, not a library for others.
install(TARGETS zarimok_napi_stubs LIBRARY DESTINATION ${ZARIMOK_INSTALL_PRIVATE_LIBDIR}
    COMPONENT client NAMELINK_SKIP)
install(FILES ${LIVEKIT_RUNTIME_DIR}/liblivekit_ffi.so DESTINATION ${ZARIMOK_INSTALL_PRIVATE_LIBDIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT client)
