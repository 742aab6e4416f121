#pragma once

namespace zarimok::livekit {

// Keeps the threads the SDK starts from here on at normal (time-shared) scheduling.
//
// The SDK asks for realtime (first-in, first-out) priority for its media threads, and the
// video encoder's helper threads inherit it. Those helpers wait for each other by spinning,
// so where the program may use realtime priority (run as root, or with a realtime limit)
// and has fewer processors to run on than the machine has, they keep every processor busy
// and the thread they wait for never runs again: the share stops, its frames pile up in the
// SDK, and the user interface freezes. At normal priority a slow machine only sends fewer
// frames.
//
// Call on the thread that starts the SDK, before it starts any thread: it lowers the
// process's realtime limit to zero and takes the right to raise priority from the calling
// thread, which the threads it starts inherit.
void keepNewThreadsAtNormalScheduling();

} // namespace zarimok::livekit
