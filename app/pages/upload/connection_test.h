// A server test of the upload dialogs, run on a worker with an overall time limit so that a
// server that accepts and then stays silent cannot hold the window.
#ifndef QARN_PAGES_CONNECTION_TEST_H
#define QARN_PAGES_CONNECTION_TEST_H

#include <functional>

// Runs the test on a worker thread while the calling (GUI) thread keeps handling its events;
// the test's result code, or 1 when the limit passes first. A test still running then finishes
// on its own (bounded by the network client's own limits) and its answer is dropped.
unsigned runConnectionTest(std::function<unsigned()> test, int limitMs);

// The overall limit of the dialogs' test buttons: [upload] testSeconds of config.ini, 10 s by
// default.
constexpr int kDefaultConnectionTestSeconds = 10;

#endif
