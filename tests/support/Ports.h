#pragma once
#include <QString>

// A loopback port on which nothing listens: a connection to it is refused.
int closedPort();

// An address whose host cannot be resolved, and whose lookup never leaves the machine:
// a label longer than 63 characters cannot be put into a DNS query, so the resolver
// refuses it without asking any server.
QString unknownHostUrl();
