#include "results/mail.h"

#include "core/whitespace.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <random>

namespace mail {

namespace {

// A NUL would cut the field short on its way to the server, as a line
// break would start a new header line: both are refused.
bool hasLineBreak(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only blanks and tabs: a line break in an address is refused on its own.
std::string_view trimBlanks(std::string_view text)
{
    return whiteSpace::trimmedView(text, " \t");
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// The character classes of host names, by their ASCII codes alone: a locale
// that calls other bytes letters changes nothing.
bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A mailbox as typed, read as far as the envelope needs it: quoted strings
// and (comments) are skipped over, so a bracket or comma in a display name
// or comment counts for nothing.
struct ParsedMailbox {
    std::string address;                      // the envelope address as typed
    std::size_t open = std::string_view::npos; // where "<" opens the address, when it does
    const char* problem = nullptr;            // why the address cannot go into the envelope
};

ParsedMailbox parseMailbox(std::string_view text)
{
    ParsedMailbox parsed;
    std::size_t close = std::string_view::npos;
    std::string bare; // the text less its comments
    bool quoted = false;
    int comment = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (comment > 0) {
            if (c == '\\')
                ++i;
            else if (c == '(')
                ++comment;
            else if (c == ')')
                --comment;
            continue;
        }
        if (quoted) {
            if (c == '\\' && i + 1 < text.size()) {
                bare += c;
                bare += text[++i];
                continue;
            }
            if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++comment;
            continue;
        } else if (c == '<') {
            if (parsed.open != std::string_view::npos) {
                parsed.problem = "has more than one address in angle brackets";
                return parsed;
            }
            parsed.open = i;
        } else if (c == '>') {
            if (parsed.open == std::string_view::npos || close != std::string_view::npos) {
                parsed.problem = "has an angle bracket in the address itself";
                return parsed;
            }
            close = i;
        }
        bare += c;
    }
    if (parsed.open != std::string_view::npos) {
        if (close == std::string_view::npos) {
            parsed.problem = "has a \"<\" without a \">\" after it";
            return parsed;
        }
        parsed.address = text.substr(parsed.open + 1, close - parsed.open - 1);
    } else {
        parsed.address = trimBlanks(bare);
    }
    const std::string& a = parsed.address;
    if (a.empty())
        parsed.problem = "has no address";
    else if (std::any_of(a.begin(), a.end(), [](char c) { return isBlank(c); }))
        parsed.problem = "has a blank in the address itself";
    else if (std::any_of(a.begin(), a.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        parsed.problem = "has a control character in the address itself";
    else if (a.find_first_of("<>") != std::string::npos)
        parsed.problem = "has an angle bracket in the address itself";
    return parsed;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string base64(std::string_view bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    while (i + 2 < bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8)
            | static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
        i += 3;
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A header line is folded before a blank, so that the reader gets the value
// back whole; a word longer than this cannot be folded into a line SMTP
// takes and is sent as encoded words instead.
constexpr std::size_t kFoldWidth = 78;
constexpr std::size_t kLongestWord = 900;

bool hasLongWord(std::string_view text)
{
    std::size_t run = 0;
    for (const char c : text) {
        run = isBlank(c) ? 0 : run + 1;
        if (run > kLongestWord)
            return true;
    }
    return false;
}

// Text as RFC 2047 encoded words separated by blanks, each holding whole
// UTF-8 characters and short enough to stand on a folded line of its own.
std::string encodedWords(std::string_view text)
{
    std::string out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = std::min(text.size(), from + 42);
        while (end < text.size() && end > from + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += ' ';
        out += "=?UTF-8?B?" + base64(text.substr(from, end - from)) + "?=";
        from = end;
    }
    return out;
}

// Unstructured text (a subject, a display name) as a header takes it.
std::string headerText(std::string_view text)
{
    return isAscii(text) && !hasLongWord(text) ? std::string(text) : encodedWords(text);
}

// A quoted display name's text without its quotes and escapes, as an
// encoded word carries it.
std::string unquoted(std::string_view phrase)
{
    std::string out;
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        if (phrase[i] == '"')
            continue;
        if (phrase[i] == '\\' && i + 1 < phrase.size())
            ++i;
        out += phrase[i];
    }
    return out;
}

// One mailbox of the From or To header: as typed, but a display name
// outside ASCII (or with a word too long for any line) as encoded words.
std::string headerMailbox(std::string_view entry)
{
    const ParsedMailbox parsed = parseMailbox(entry);
    if (parsed.open == std::string_view::npos)
        return std::string(entry);
    const std::string_view phrase = trimBlanks(entry.substr(0, parsed.open));
    if (phrase.empty() || (isAscii(phrase) && !hasLongWord(phrase)))
        return std::string(entry);
    return encodedWords(unquoted(phrase)) + " " + std::string(entry.substr(parsed.open));
}

// "Name: value" folded before blanks, so that every line stays under the
// fold width where a blank allows it, and CRLF at the end.
std::string headerLine(std::string_view name, std::string_view value)
{
    std::string out = std::string(name) + ": ";
    std::size_t lineLength = out.size();
    bool lineHasWord = false;
    std::size_t i = 0;
    while (i < value.size()) {
        std::size_t wordStart = i;
        while (wordStart < value.size() && isBlank(value[wordStart]))
            ++wordStart;
        std::size_t wordEnd = wordStart;
        while (wordEnd < value.size() && !isBlank(value[wordEnd]))
            ++wordEnd;
        const std::string_view piece = value.substr(i, wordEnd - i);
        if (lineHasWord && wordStart > i && wordEnd > wordStart && lineLength + piece.size() > kFoldWidth) {
            out += "\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
        lineHasWord = true;
        i = wordEnd;
    }
    out += "\r\n";
    return out;
}

std::string quotedPrintable(std::string_view crlfText)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    std::size_t lineLength = 0;
    auto put = [&](std::string_view piece) {
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (std::size_t i = 0; i < crlfText.size(); ++i) {
        const auto c = static_cast<unsigned char>(crlfText[i]);
        if (c == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        const bool lineEndFollows = i + 1 >= crlfText.size() || crlfText[i + 1] == '\r';
        const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEndFollows);
        if (plain) {
            const char one[] = {static_cast<char>(c), '\0'};
            put(one);
        } else {
            const char escaped[] = {'=', hex[c >> 4], hex[c & 15], '\0'};
            put(escaped);
        }
    }
    return out;
}

bool hasLongLine(std::string_view crlfText)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = crlfText.find("\r\n", from);
        const std::size_t length = (end == std::string_view::npos ? crlfText.size() : end) - from;
        if (length > 998)
            return true;
        if (end == std::string_view::npos)
            return false;
        from = end + 2;
    }
}

std::string rfc5322Date()
{
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string newMessageId()
{
    std::random_device device;
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    return "<" + std::to_string(stamp) + "." + std::to_string(device()) + "@tavelin.invalid>";
}

struct Upload {
    std::string text;
    std::size_t sent = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* userData)
{
    auto* upload = static_cast<Upload*>(userData);
    const std::size_t n = std::min(size * count, upload->text.size() - upload->sent);
    std::memcpy(buffer, upload->text.data() + upload->sent, n);
    upload->sent += n;
    return n;
}

struct Progress {
    const SendEvents* events;
    const Cancel* cancel;
};

int onPrerequest(void* userData, char*, char*, int, int)
{
    const auto* progress = static_cast<Progress*>(userData);
    if (progress->events->connected)
        progress->events->connected();
    return CURL_PREREQFUNC_OK;
}

// Also asked while a reply is awaited in the middle of a transfer.
int onProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<Progress*>(userData);
    return progress->cancel && progress->cancel->raised() ? 1 : 0;
}

curl_socket_t onOpenSocket(void* userData, curlsocktype, curl_sockaddr* address)
{
    return static_cast<Cancel*>(userData)->openSocket(address->family, address->socktype, address->protocol);
}

int onCloseSocket(void* userData, curl_socket_t socket)
{
    return static_cast<Cancel*>(userData)->closeSocket(socket);
}

// curl hands a domain outside ASCII to libidn2 for its punycode form, which
// reads the text in the thread's locale; the addresses are UTF-8 whatever
// locale the program runs in, so the transfer's thread reads them so.
class Utf8Text {
public:
    Utf8Text() : m_utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)))
    {
        if (m_utf8)
            m_before = uselocale(m_utf8);
    }
    ~Utf8Text()
    {
        if (m_utf8) {
            uselocale(m_before);
            freelocale(m_utf8);
        }
    }
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

private:
    locale_t m_utf8;
    locale_t m_before = static_cast<locale_t>(nullptr);
};

void initCurlOnce()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// A NUL would cut the field short on its way to the server and a line
// break would start a command of its own.
std::optional<std::string> controlProblem(std::string_view text, const char* field)
{
    if (text.find('\0') != std::string_view::npos)
        return std::string(field) + " holds a NUL character";
    if (hasLineBreak(text))
        return std::string(field) + " holds a line break";
    return std::nullopt;
}

} // namespace

std::optional<std::string> checkMessage(const Message& message)
{
    const auto refused = [](std::string_view entry, const char* field) -> std::optional<std::string> {
        if (const char* problem = parseMailbox(trimBlanks(entry)).problem)
            return std::string(field) + " \"" + std::string(trimBlanks(entry)) + "\" " + problem;
        return std::nullopt;
    };
    if (auto problem = controlProblem(message.from, "the From address"))
        return problem;
    if (auto problem = controlProblem(message.to, "the To address"))
        return problem;
    if (auto problem = controlProblem(message.subject, "the subject"))
        return problem;
    if (!trimBlanks(message.from).empty())
        if (auto problem = refused(message.from, "the From address"))
            return problem;
    const std::vector<std::string> entries = recipientEntries(message.to);
    if (entries.empty())
        return "no recipient is given";
    for (const std::string& entry : entries)
        if (auto problem = refused(entry, "the To address"))
            return problem;
    return std::nullopt;
}

std::optional<std::string> checkServer(const Server& server)
{
    if (server.host.empty())
        return "no SMTP server is given";
    const std::string& h = server.host;
    const bool bracketed = h.size() > 2 && h.front() == '[' && h.back() == ']'
        && std::all_of(h.begin() + 1, h.end() - 1, [](char c) {
               return isAsciiHexDigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
           });
    const bool name = std::all_of(h.begin(), h.end(), [](char c) {
        return isAsciiAlnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
    if (!bracketed && !name)
        return "the SMTP server \"" + h + "\" is no host name or address";
    // Named, never shown: the text may be the password.
    if (auto problem = controlProblem(server.user, "the user name"))
        return problem;
    return controlProblem(server.password, "the password");
}

std::string crlfBody(std::string_view body)
{
    std::string out;
    out.reserve(body.size() + body.size() / 16);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> mailbox(std::string_view text)
{
    ParsedMailbox parsed = parseMailbox(trimBlanks(text));
    if (parsed.problem)
        return std::nullopt;
    // "name@example.org." names the same domain, but SMTP servers want it
    // without the root's dot.
    std::string& address = parsed.address;
    const std::size_t at = address.rfind('@');
    if (at != std::string::npos && address.size() - at > 2 && address.back() == '.'
        && address[address.size() - 2] != '.')
        address.pop_back();
    return std::move(address);
}

std::vector<std::string> recipientEntries(std::string_view to)
{
    // Commas inside a quoted display name, a comment or angle brackets do
    // not separate recipients.
    std::vector<std::string> list;
    std::string current;
    bool quoted = false;
    bool escaped = false;
    int comment = 0;
    int angle = 0;
    const auto finish = [&] {
        const std::string_view entry = trimBlanks(current);
        if (!entry.empty())
            list.emplace_back(entry);
        current.clear();
    };
    for (const char c : to) {
        current += c;
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && (quoted || comment > 0)) {
            escaped = true;
        } else if (comment > 0) {
            comment += (c == '(') - (c == ')');
        } else if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            comment = 1;
        } else if (c == '<') {
            ++angle;
        } else if (c == '>' && angle > 0) {
            --angle;
        } else if ((c == ',' || c == ';') && angle == 0) {
            current.pop_back();
            finish();
        }
    }
    finish();
    return list;
}

std::vector<std::string> recipients(std::string_view to)
{
    std::vector<std::string> list;
    for (const std::string& entry : recipientEntries(to))
        if (std::optional<std::string> address = mailbox(entry))
            list.push_back(std::move(*address));
    return list;
}

std::string messageText(const Message& message, std::string_view date, std::string_view messageId)
{
    const std::string body = crlfBody(message.body);
    const bool quoted = hasLongLine(body);
    std::string to;
    for (const std::string& entry : recipientEntries(message.to))
        to += (to.empty() ? "" : ", ") + headerMailbox(entry);
    const std::string_view from = trimBlanks(message.from);
    std::string text;
    text += headerLine("Date", date);
    text += headerLine("From", from.empty() ? std::string() : headerMailbox(from));
    text += headerLine("To", to);
    text += headerLine("Subject", headerText(message.subject));
    text += headerLine("Message-ID", messageId);
    text += headerLine("X-Mailer", kMailerName);
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += std::string("Content-Transfer-Encoding: ") + (quoted ? "quoted-printable" : "8bit") + "\r\n";
    text += "\r\n";
    text += quoted ? quotedPrintable(body) : body;
    return text;
}

void Cancel::raise()
{
    std::lock_guard lock(m_mutex);
    m_raised = true;
    // Shut down, not closed: the descriptor stays curl's until it closes
    // it, but every wait on it ends now and the goodbye cannot be sent.
    for (const int socket : m_sockets)
        ::shutdown(socket, SHUT_RDWR);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

bool Cancel::raised() const
{
    std::lock_guard lock(m_mutex);
    return m_raised;
}

int Cancel::openSocket(int family, int type, int protocol)
{
    std::lock_guard lock(m_mutex);
    if (m_raised)
        return CURL_SOCKET_BAD;
    const int socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (socket >= 0)
        m_sockets.push_back(socket);
    return socket;
}

int Cancel::closeSocket(int socket)
{
    std::lock_guard lock(m_mutex);
    m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), socket), m_sockets.end());
    return ::close(socket);
}

void Cancel::attachWait(void* multi)
{
    std::lock_guard lock(m_mutex);
    m_multi = multi;
}

void Cancel::detachWait()
{
    std::lock_guard lock(m_mutex);
    m_multi = nullptr;
}

std::string send(const Server& server, const Message& message, const SendEvents& events, Cancel* cancel)
{
    const auto finish = [&](std::string reason) {
        if (events.finished)
            events.finished(reason);
        return reason;
    };
    if (auto problem = checkServer(server))
        return finish(*problem);
    if (auto problem = checkMessage(message))
        return finish(*problem);
    initCurlOnce();
    Cancel ownCancel;
    if (!cancel)
        cancel = &ownCancel;
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!curl || !multi) {
        curl_easy_cleanup(curl);
        curl_multi_cleanup(multi);
        return finish("the mail library could not start");
    }

    Upload upload{messageText(message, rfc5322Date(), newMessageId())};
    Progress progress{&events, cancel};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string url = "smtp://" + server.host + ":" + std::to_string(server.port);
    const std::string from = "<" + mailbox(message.from).value_or("") + ">";
    curl_slist* envelopeRecipients = nullptr;
    for (const std::string& address : recipients(message.to))
        envelopeRecipients = curl_slist_append(envelopeRecipients, ("<" + address + ">").c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // A login, even a user name alone, only ever travels encrypted to a
    // server whose certificate holds: without STARTTLS the transfer stops
    // before the login or the mail is sent.
    const bool login = !server.user.empty() || !server.password.empty();
    if (login) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!server.user.empty())
            curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
        if (!server.password.empty())
            curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
    }
    if (!server.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, server.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, envelopeRecipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    // The sockets go through the cancel, which can shut them down from
    // another thread; a name lookup still running is left behind, not
    // waited for.
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, cancel);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, cancel);
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);

    // The transfer runs in a multi handle because its wait can be woken
    // from another thread, which the easy interface's cannot.
    const Utf8Text utf8;
    curl_multi_add_handle(multi, curl);
    cancel->attachWait(multi);
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            const CURLMsg* done = curl_multi_info_read(multi, &left);
            code = done && done->msg == CURLMSG_DONE ? done->data.result : CURLE_FAILED_INIT;
            break;
        }
        if (cancel->raised()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    std::string reason;
    if (code != CURLE_OK) {
        reason = curl_easy_strerror(code);
        if (errorBuffer[0] && std::strcmp(errorBuffer, reason.c_str()) != 0)
            reason += " (" + std::string(errorBuffer) + ")";
        if (login && (code == CURLE_USE_SSL_FAILED || code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR))
            reason += "; the user name and password were not sent";
    }
    finish(reason);
    // Closing the connection says goodbye to the server and waits for its
    // answer, unless the cancel has shut the socket down.
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    cancel->detachWait();
    curl_multi_cleanup(multi);
    curl_slist_free_all(envelopeRecipients);
    return reason;
}

Sender::Sender(Callbacks callbacks) : m_callbacks(std::move(callbacks)), m_thread([this] { work(); }) {}

Sender::~Sender()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cancel.raise();
    m_wake.notify_all();
    m_thread.join();
}

void Sender::enqueue(Server server, Message message)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(std::move(server), std::move(message));
    }
    m_wake.notify_all();
}

void Sender::work()
{
    bool lastSent = false;
    for (;;) {
        std::pair<Server, Message> next;
        {
            std::unique_lock lock(m_mutex);
            if (m_queue.empty() && lastSent) {
                lastSent = false;
                lock.unlock();
                if (m_callbacks.mailSent)
                    m_callbacks.mailSent();
                lock.lock();
            }
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The message's fate is reported as soon as the server has
        // answered, not after the goodbye that follows.
        SendEvents events;
        events.connected = m_callbacks.connectionEstablished;
        events.finished = [this, &lastSent](const std::string& reason) {
            if (m_cancel.raised())
                return;
            lastSent = reason.empty();
            if (lastSent) {
                if (m_callbacks.messageSent)
                    m_callbacks.messageSent();
            } else if (m_callbacks.messageFailed) {
                m_callbacks.messageFailed(reason);
            }
        };
        send(next.first, next.second, events, &m_cancel);
        if (m_cancel.raised())
            return;
    }
}

} // namespace mail
