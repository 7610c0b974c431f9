#pragma once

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

// Why the message cannot be sent as it stands, or nullopt. Refused is only
// what would change the SMTP dialogue: a line break or NUL in a header
// field, no recipient, or an address that goes into the envelope holding a
// blank, a control character or an angle bracket (or none at all between
// "<" and ">"). Anything else goes to the server, which answers for itself.
// An empty sender is the null sender.
std::optional<std::string> checkMessage(const Message& message);
// Why the server cannot be used (no host, a host that is no name or
// address, or a line break or NUL in the user name or password), or nullopt.
std::optional<std::string> checkServer(const Server& server);

// The body with every line end made CRLF.
std::string crlfBody(std::string_view body);

// The message as it goes to the server: header lines, an empty line and
// the body, all with CRLF line ends. Header lines are folded (under 78
// characters where a blank allows, never over 998), display names and
// subjects outside ASCII are encoded words, and the To header lists the
// recipients separated by commas. The transport adds the dot-escaping of
// lines that begin with ".".
std::string messageText(const Message& message, std::string_view date, std::string_view messageId);

// The envelope address of one mailbox as a user types it: what stands
// between "<" and ">", or else the text itself less its (comments); blanks
// around it ignored, a final dot of the domain dropped. nullopt when that
// address would change the SMTP dialogue (a blank, a control character or
// an angle bracket in it, or an empty "<>") or the brackets do not pair.
std::optional<std::string> mailbox(std::string_view text);

// The entries of a To field as typed, blanks around each trimmed and empty
// ones left out: commas and semicolons separate them, except inside quotes,
// (comments) or angle brackets.
std::vector<std::string> recipientEntries(std::string_view to);

// The envelope recipients of a To entry: "a@x, Bea <b@y>" gives a@x and
// b@y. An entry that mailbox refuses is left out (checkMessage refuses it).
std::vector<std::string> recipients(std::string_view to);

struct SendEvents {
    std::function<void()> connected;
    // The server's answer to the message is known: empty when it took the
    // message, else the reason. Reported before the connection is closed,
    // which may wait for the server's goodbye.
    std::function<void(const std::string& reason)> finished;
};

// Ends a transfer from another thread at once, whatever it waits for: the
// sockets of the transfer are shut down, so no read waits on the server any
// more and no goodbye is waited for, and the transfer's wait is woken.
class Cancel {
public:
    void raise();
    bool raised() const;

    // For the transfer itself: the sockets it opens and closes, and the
    // multi handle it waits in. A socket is refused once cancelled.
    int openSocket(int family, int type, int protocol);
    int closeSocket(int socket);
    void attachWait(void* multi);
    void detachWait();

private:
    mutable std::mutex m_mutex;
    bool m_raised = false;
    std::vector<int> m_sockets;
    void* m_multi = nullptr;
};

// Sends one message and waits for the end. Empty on success, else the
// reason (the password never appears in it). cancel, when raised, ends the
// transfer at once: what the server has taken stays sent, a message it has
// not taken whole is dropped by it.
std::string send(const Server& server, const Message& message, const SendEvents& events, Cancel* cancel = nullptr);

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
    ~Sender(); // abandons a transfer in progress at once and joins the thread

    void enqueue(Server server, Message message);

private:
    void work();

    Callbacks m_callbacks;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<Server, Message>> m_queue;
    bool m_stop = false;
    Cancel m_cancel;
    std::thread m_thread;
};

} // namespace mail
