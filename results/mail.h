#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// E-mail of the message-window text over SMTP (libcurl).
namespace mail {

inline constexpr const char* kMailerName = "SMTP Vintor MAILGATE";

struct Message {
    std::string from;
    std::string to; // the recipient entry as typed: one address or several, separated by commas
    std::string subject;
    std::string body; // UTF-8, CR, LF or CRLF line ends
};

struct Server {
    std::string host;
    int port = 25;
    std::string user;
    std::string password; // with a user name or a password the mail goes only over verified STARTTLS
    std::string caFile;   // trusted certificates; empty: the system's
};

// Why the message cannot be sent as it stands (a header field holding a
// line break or a NUL, no recipient, a sender or recipient that is no
// mailbox), or nullopt. An empty sender is the null sender.
std::optional<std::string> checkMessage(const Message& message);
// Why the server cannot be used (no host, or a host that is no name or
// address), or nullopt.
std::optional<std::string> checkServer(const Server& server);

// The body with every line end made CRLF.
std::string crlfBody(std::string_view body);

// The message as it goes to the server: header lines, an empty line and
// the body, all with CRLF line ends. The transport adds the dot-escaping of
// lines that begin with ".".
std::string messageText(const Message& message, std::string_view date, std::string_view messageId);

// The envelope address of a text that is one mailbox: "name@domain", or
// the same in angle brackets after an optional display name ("Ann Smith
// <ann@x>", "\"Smith, Ann\" <ann@x>"), blanks around it ignored. Anything
// else (a second address, text after the address, comments, ESMTP
// parameters) gives nullopt.
std::optional<std::string> mailbox(std::string_view text);

// The entries of a To field as typed, blanks around each trimmed and empty
// ones left out: commas and semicolons separate them, except inside quotes
// or angle brackets.
std::vector<std::string> recipientEntries(std::string_view to);

// The envelope recipients of a To entry: "a@x, Bea <b@y>" gives a@x and
// b@y. An entry that is no mailbox is left out (checkMessage refuses it).
std::vector<std::string> recipients(std::string_view to);

struct SendEvents {
    std::function<void()> connected;
};

// Sends one message and waits for the end. Empty on success, else the
// reason (the password never appears in it). abort, when raised, ends the
// transfer early.
std::string send(const Server& server, const Message& message, const SendEvents& events,
                 const std::atomic<bool>* abort = nullptr);

// A queue of messages sent one after the other on a thread of its own. The
// callbacks run on that thread.
class Sender {
public:
    struct Callbacks {
        std::function<void()> connectionEstablished;
        std::function<void()> messageSent;
        std::function<void(const std::string& reason)> messageFailed;
        std::function<void()> mailSent; // the queue is done and its last message went out
    };

    explicit Sender(Callbacks callbacks);
    ~Sender(); // ends a transfer in progress and waits for the thread

    void enqueue(Server server, Message message);

private:
    void work();

    Callbacks m_callbacks;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<Server, Message>> m_queue;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace mail
