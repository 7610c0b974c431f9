#pragma once

#include "results/mail.h"

#include <QObject>
#include <QString>

#include <memory>

// A result window's SMTP client: keeps the server settings between sends
// and sends the queued messages one after the other on a thread of its own,
// reporting on the UI thread. Closing the window (destroying the socket) or
// quitting abandons a send in progress at once. The password is set for one
// Send and goes with that message only; it is never written anywhere.
class SMTPSocket : public QObject {
    Q_OBJECT
public:
    explicit SMTPSocket(QObject* parent = nullptr);
    ~SMTPSocket() override;

    QString Address;
    int Port = 0;
    QString Username;
    QString Password;

    // Queues the message and starts sending (SendMail).
    void sendMail(const mail::Message& message);

    // Tests talk to a server of their own on another port and with their
    // own certificate authority; 0 and empty: none.
    static void setTestOverrides(int port, const QString& caFile);

signals:
    void ConnectionEstablished();
    void MessageSent();
    void MailSent();
    void SendFailed(const QString& reason);

private:
    std::unique_ptr<mail::Sender> m_sender;
};
