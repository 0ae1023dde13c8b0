// Answers the update check of the installed program for the end-to-end tests: listens on
// loopback, prints its port, and answers the request it gets with a 200 reply whose body is the
// first argument (a version number, say).

#include "loopback_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray body = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    testsupport::LoopbackServer server(testsupport::LoopbackServer::Mode::Reply,
                                       "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body);
    std::printf("%d\n", server.url(QString()).port());
    std::fflush(stdout);
    return app.exec();
}
