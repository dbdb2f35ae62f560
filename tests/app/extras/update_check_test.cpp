#include "app/extras/update_check.h"

#include "../test_app.h"
#include "common/codepage_text.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace app;
using common::MessageKind;

namespace {

// A one-file web server on the loopback interface: answers every request with the given status
// and body and remembers the path asked for.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }

    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    void serve(int status, QByteArray body)
    {
        status_ = status;
        body_ = std::move(body);
    }
    QByteArray requestedPath;

private:
    void answer(QTcpSocket *socket)
    {
        request_ += socket->readAll();
        if (!request_.contains("\r\n\r\n"))
            return;
        requestedPath = request_.split(' ').value(1);
        request_.clear();
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) + " X\r\n" +
                           "Content-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                           QByteArray::number(body_.size()) + "\r\n\r\n" + body_;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray request_;
    int status_ = 200;
    QByteArray body_;
};

QByteArray cp1251(const char *utf8)
{
    return common::ToCp1251(QString::fromUtf8(utf8));
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    // First: the server's socket needs the application's event dispatcher.
    QApplication &app = testApp();
    common::RecordingMessenger messenger;
    LoopbackServer server;
};

} // namespace

TEST_F(UpdateCheckTest, ResultCodesOfPublishedFiles)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        UpdateResult result;
        MessageKind messageKind;
        QString messageStart;
    };
    const Case cases[] = {
        {"newer version",
         cp1251("zar\r\n14.0.0.5\r\n01.02.2024\r\nИсправлены ошибки\r\nБыстрее\r\n"),
         UpdateResult::NewerVersion, MessageKind::Info,
         QStringLiteral("Опубликована версия 14.0.0.5 от 01.02.2024")},
        {"same version", cp1251("zar\r\n14.0.0.4\r\n15.01.2024\r\n"), UpdateResult::UpToDate,
         MessageKind::Info, QStringLiteral("Программа не требует обновления")},
        {"lines ended by LF only", cp1251("zar\n14.0.0.4\n15.01.2024\n"), UpdateResult::UpToDate,
         MessageKind::Info, QStringLiteral("Программа не требует обновления")},
        {"another program", cp1251("buh\r\n14.0.0.4\r\nне дата\r\n"),
         UpdateResult::NotForThisProgram, MessageKind::Info,
         QStringLiteral("Обновление для этой программы не найдено")},
        {"empty file", QByteArray(), UpdateResult::NotForThisProgram, MessageKind::Info,
         QStringLiteral("Обновление для этой программы не найдено")},
        {"impossible date", cp1251("zar\r\n14.0.0.5\r\n31.02.2024\r\n"), UpdateResult::DamagedFile,
         MessageKind::Error,
         QStringLiteral("В файле обновления неверная дата выпуска: \"31.02.2024\"")},
        {"date in words", cp1251("zar\r\n14.0.0.5\r\nпервое мая\r\n"), UpdateResult::DamagedFile,
         MessageKind::Error, QStringLiteral("В файле обновления неверная дата выпуска")},
        {"no date line", cp1251("zar\r\n14.0.0.5\r\n"), UpdateResult::DamagedFile,
         MessageKind::Error, QStringLiteral("В файле обновления неверная дата выпуска")},
        {"no version line", cp1251("zar\r\n"), UpdateResult::DamagedFile, MessageKind::Error,
         QStringLiteral("В файле обновления нет номера версии")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messenger.messages.clear();
        server.serve(200, c.file);
        UpdateCheck check(messenger, server.address());
        EXPECT_EQ(check.CheckUpdate(), c.result);
        EXPECT_EQ(server.requestedPath, QByteArray("/update/mardian/UpDate.txt"));
        ASSERT_EQ(messenger.messages.size(), 1u);
        EXPECT_EQ(messenger.messages[0].kind, c.messageKind);
        EXPECT_TRUE(messenger.messages[0].text.startsWith(c.messageStart))
            << messenger.messages[0].text.toStdString();
    }
}

TEST_F(UpdateCheckTest, TheRecordHoldsWhatTheFileSays)
{
    server.serve(200, cp1251("zar\r\n14.0.0.5\r\n1.2.2024\r\nИсправлены ошибки\r\nБыстрее\r\n"));
    UpdateCheck check(messenger, server.address() + QStringLiteral("/"));
    ASSERT_EQ(check.CheckUpdate(), UpdateResult::NewerVersion);
    const UpdateInfo &info = check.infoVersion();
    EXPECT_EQ(info.programId, QStringLiteral("zar"));
    EXPECT_EQ(info.version, QStringLiteral("14.0.0.5"));
    EXPECT_EQ(info.currentVersion, QStringLiteral("14.0.0.4"));
    EXPECT_EQ(info.date, QDate(2024, 2, 1));
    EXPECT_EQ(info.description, QStringLiteral("Исправлены ошибки\nБыстрее\n"));

    // A file for another program is not read past its first line.
    const ParsedUpdateFile other =
        ParseUpdateFile(cp1251("buh\r\n14.0.0.5\r\n01.02.2024\r\nX\r\n"));
    EXPECT_TRUE(other.info.version.isEmpty());
    EXPECT_TRUE(other.info.description.isEmpty());
}

TEST_F(UpdateCheckTest, AnErrorPageIsAFailedDownload)
{
    // Even an error page that looks like the program's own file is not taken for it.
    for (int status : {404, 500, 302}) {
        SCOPED_TRACE(status);
        messenger.messages.clear();
        server.serve(status, "zar\r\n14.0.0.4\r\n15.01.2024\r\n");
        UpdateCheck check(messenger, server.address());
        EXPECT_EQ(check.CheckUpdate(), UpdateResult::NoConnection);
        ASSERT_EQ(messenger.texts(MessageKind::Error).size(), 1u);
        EXPECT_TRUE(messenger.texts(MessageKind::Error)[0].contains(QString::number(status)));
        EXPECT_TRUE(check.infoVersion().programId.isEmpty());
    }
}

TEST_F(UpdateCheckTest, NoServerMeansNoConnection)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateCheck check(messenger, QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_EQ(check.CheckUpdate(), UpdateResult::NoConnection);
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{QStringLiteral("Нет соединения с интернетом!!!")});
}

TEST_F(UpdateCheckTest, AddressMustBeSetAndBeAWebAddress)
{
    UpdateCheck unset(messenger, QStringLiteral("  "));
    EXPECT_EQ(unset.CheckUpdate(), UpdateResult::NoAddress);
    EXPECT_EQ(messenger.texts(MessageKind::Info),
              std::vector<QString>{QStringLiteral("Не задан адрес сервера обновлений")});

    for (const char *bad : {"ftp://127.0.0.1", "file:///etc", "просто текст", "http://"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(UpdateFileUrl(QString::fromUtf8(bad)).isValid());
    }
    EXPECT_EQ(UpdateFileUrl(QStringLiteral("https://upd.example.org/")).toString(),
              QStringLiteral("https://upd.example.org/update/mardian/UpDate.txt"));
}
