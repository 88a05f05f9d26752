#pragma once

// A loopback port on which nothing listens: a connection to it is refused.
int closedPort();
