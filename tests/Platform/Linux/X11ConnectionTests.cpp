// Our X connections on a private Xvfb server: errors raised by their own
// requests never end the process, even while the connection closes.

// The fixture first: it brings in gtest before Xlib's macros.
#include "tests/Platform/Linux/X11TestFixture.h"

#include "Platform/Linux/X11Connection.h"

namespace {

using X11ConnectionTests = X11TestFixture;

TEST_F(X11ConnectionTests, AnErrorStillInFlightWhenTheConnectionClosesIsOurs) {
    const Window gone = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(client, gone);
    XSync(client, False);

    auto connection = X11Connection::open(server.display().c_str());
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->trapErrors([&](Display* display) { XSelectInput(display, gone, PropertyChangeMask); }),
              BadWindow);

    // Sent without waiting: its error comes back while the connection closes.
    // Xlib's default handler would print it and end this process.
    connection->withDisplay([&](Display* display) {
        XSelectInput(display, gone, PropertyChangeMask);
        XFlush(display);
    });
    connection.reset();
    SUCCEED() << "the process lives on";
}

}  // namespace
