#include "results/ui/smtpsocket.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace {

int& testPort()
{
    static int port = 0;
    return port;
}

QString& testCaFile()
{
    static QString file;
    return file;
}

} // namespace

SMTPSocket::SMTPSocket(QObject* parent) : QObject(parent)
{
    // Quit never waits on a mail server, also for a window that stays open
    // until the program's end: the send in progress is abandoned with the
    // event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_sender.reset(); });
}

SMTPSocket::~SMTPSocket() = default;

void SMTPSocket::setTestOverrides(int port, const QString& caFile)
{
    testPort() = port;
    testCaFile() = caFile;
}

void SMTPSocket::sendMail(const mail::Message& message)
{
    if (!m_sender) {
        // The sender's thread reports through queued calls, which Qt drops
        // once this object is gone.
        auto post = [this](auto signal) {
            return [this, signal] { QMetaObject::invokeMethod(this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection); };
        };
        mail::Sender::Callbacks callbacks;
        callbacks.connectionEstablished = post(&SMTPSocket::ConnectionEstablished);
        callbacks.messageSent = post(&SMTPSocket::MessageSent);
        callbacks.mailSent = post(&SMTPSocket::MailSent);
        callbacks.messageFailed = [this](const std::string& reason) {
            const QString text = QString::fromStdString(reason);
            QMetaObject::invokeMethod(this, [this, text] { emit SendFailed(text); }, Qt::QueuedConnection);
        };
        m_sender = std::make_unique<mail::Sender>(std::move(callbacks));
    }
    mail::Server server;
    server.host = Address.toStdString();
    server.port = testPort() ? testPort() : Port;
    server.user = Username.toStdString();
    server.password = Password.toStdString();
    server.caFile = testCaFile().toStdString();
    m_sender->enqueue(std::move(server), message);
    // The password travels with the queued message only; nothing keeps it
    // for a later Send.
    Password.clear();
}
