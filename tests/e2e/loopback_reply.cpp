// Answers the update check of the installed program for the end-to-end tests: listens on
// loopback, prints its port, and answers each connection with a 200 reply whose body is the last
// argument (a version number, say).
//
//   e2e_loopback_reply [--replies FOLDER] [BODY]
//
// With --replies, the check's script changes the answer between launches, and sees every
// connection: as each connection is taken, a file FOLDER/reset makes the server reset it at once,
// else a file FOLDER/body holds the body to answer with (BODY when there is none); and one line
// per connection goes to FOLDER/connections: "reset", or "reply" and the body's size in bytes.

#include "loopback_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

QByteArray okReply(const QByteArray& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
}

void note(const QDir& folder, const QByteArray& line)
{
    QFile log(folder.filePath(QStringLiteral("connections")));
    if (log.open(QIODevice::Append))
        log.write(line + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int next = 1;
    QString replies;
    if (argc > next + 1 && QByteArray(argv[next]) == "--replies") {
        replies = QFile::decodeName(argv[next + 1]);
        next += 2;
    }
    const QByteArray body = argc > next ? QByteArray(argv[argc - 1]) : QByteArray();

    using testsupport::LoopbackServer;
    LoopbackServer server(LoopbackServer::Mode::Reply, okReply(body));
    if (!replies.isEmpty()) {
        const QDir folder(replies);
        server.onConnection = [&server, folder, body] {
            if (folder.exists(QStringLiteral("reset"))) {
                server.answer(LoopbackServer::Mode::ResetAtOnce);
                note(folder, "reset");
                return;
            }
            QByteArray answer = body;
            QFile file(folder.filePath(QStringLiteral("body")));
            if (file.open(QIODevice::ReadOnly))
                answer = file.readAll();
            server.answer(LoopbackServer::Mode::Reply, okReply(answer));
            note(folder, "reply " + QByteArray::number(answer.size()));
        };
    }
    std::printf("%d\n", server.url(QString()).port());
    std::fflush(stdout);
    return app.exec();
}
