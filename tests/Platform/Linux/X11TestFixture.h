#pragma once

// A private X server for one test, a client of the test's own on it (to act
// as another application would) and a queue standing in for the main queue.

#include "tests/TestComponents.h"
#include "tests/Support/TestQueue.h"
#include "tests/Support/XvfbServer.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

class X11TestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_COMPONENT(server.running(), "no private X server: " + server.failure());
        client = XOpenDisplay(server.display().c_str());
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        if (client) XCloseDisplay(client);
    }

    XvfbServer server;
    Display* client = nullptr;
    TestQueue queue;
};
