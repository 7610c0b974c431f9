#include "results/mail.h"

#include "core/whitespace.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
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

// A letter or digit of ASCII, whatever the locale says of other bytes.
bool isAsciiAlnum(unsigned char c)
{
    return c < 0x80 && std::isalnum(c);
}

// The characters of an unquoted word of an address (RFC 5322 atext).
bool isAtext(unsigned char c)
{
    return isAsciiAlnum(c) || (c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr);
}

// A local part as SMTP takes it unquoted: words of atext joined by single
// dots. Quoted local parts are refused: what a server makes of the quotes
// is its own affair.
bool isDotString(std::string_view text)
{
    if (text.empty() || text.size() > 64)
        return false;
    bool afterDot = true;
    for (const char c : text) {
        if (c == '.') {
            if (afterDot)
                return false;
            afterDot = true;
        } else if (isAtext(static_cast<unsigned char>(c))) {
            afterDot = false;
        } else {
            return false;
        }
    }
    return !afterDot;
}

// A host name of letters, digits and inner hyphens, or an address literal
// in brackets.
bool isDomain(std::string_view text)
{
    if (text.empty() || text.size() > 255)
        return false;
    if (text.front() == '[')
        return text.size() > 2 && text.back() == ']'
            && std::all_of(text.begin() + 1, text.end() - 1, [](char c) {
                   return isAsciiAlnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-';
               });
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = text.find('.', from);
        const std::string_view label = text.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!isAsciiAlnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
        if (dot == std::string_view::npos)
            return true;
        from = dot + 1;
    }
}

bool isAddrSpec(std::string_view text)
{
    const std::size_t at = text.find('@');
    return at != std::string_view::npos && isDotString(text.substr(0, at)) && isDomain(text.substr(at + 1));
}

// A display name: words of atext, dots and UTF-8 bytes, or quoted strings,
// with blanks between them.
bool isDisplayName(std::string_view text)
{
    std::size_t i = 0;
    bool words = false;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isBlank(static_cast<char>(c))) {
            ++i;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return false;
                const auto q = static_cast<unsigned char>(text[i]);
                if (q == '"')
                    break;
                if (q == '\\' && ++i >= text.size())
                    return false;
                if (isControl(static_cast<unsigned char>(text[i])))
                    return false;
            }
            ++i;
            words = true;
        } else if (isAtext(c) || c == '.' || c >= 0x80) {
            ++i;
            words = true;
        } else {
            return false;
        }
    }
    return words;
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

// A header value outside ASCII as RFC 2047 encoded words, each holding whole
// UTF-8 characters.
std::string encodedWords(std::string_view text)
{
    if (isAscii(text))
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = std::min(text.size(), from + 45);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(from, end - from)) + "?=";
        from = end;
    }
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
    const std::atomic<bool>* abort;
};

int onPrerequest(void* userData, char*, char*, int, int)
{
    const auto* progress = static_cast<Progress*>(userData);
    if (progress->events->connected)
        progress->events->connected();
    return CURL_PREREQFUNC_OK;
}

int onProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<Progress*>(userData);
    return progress->abort && progress->abort->load() ? 1 : 0;
}

void initCurlOnce()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

} // namespace

std::optional<std::string> checkMessage(const Message& message)
{
    const auto why = [](std::string_view text, const char* field) -> std::optional<std::string> {
        if (text.find('\0') != std::string_view::npos)
            return std::string(field) + " holds a NUL character";
        if (hasLineBreak(text))
            return std::string(field) + " holds a line break";
        return std::nullopt;
    };
    // An address goes into the envelope command as it stands, so anything
    // beyond one mailbox would become parameters of that command.
    const auto notOneMailbox = [](std::string_view address, const char* field) {
        return std::string(field) + " \"" + std::string(address)
            + "\" is no single e-mail address (name@domain or Name <name@domain>)";
    };
    if (auto problem = why(message.from, "the From address"))
        return problem;
    if (auto problem = why(message.to, "the To address"))
        return problem;
    if (auto problem = why(message.subject, "the subject"))
        return problem;
    if (!trimBlanks(message.from).empty() && !mailbox(message.from))
        return notOneMailbox(trimBlanks(message.from), "the From address");
    const std::vector<std::string> entries = recipientEntries(message.to);
    if (entries.empty())
        return "no recipient is given";
    for (const std::string& entry : entries)
        if (!mailbox(entry))
            return notOneMailbox(entry, "the To address");
    return std::nullopt;
}

std::optional<std::string> checkServer(const Server& server)
{
    if (server.host.empty())
        return "no SMTP server is given";
    const std::string& h = server.host;
    const bool bracketed = h.size() > 2 && h.front() == '[' && h.back() == ']'
        && std::all_of(h.begin() + 1, h.end() - 1, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
    const bool name = std::all_of(h.begin(), h.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
    if (!bracketed && !name)
        return "the SMTP server \"" + h + "\" is no host name or address";
    return std::nullopt;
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
    text = trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    if (text.back() != '>')
        return isAddrSpec(text) ? std::optional<std::string>(text) : std::nullopt;
    // An address in brackets holds no "<", so the last one opens it; a "<"
    // inside a quoted display name stays in the name.
    const std::size_t open = text.rfind('<');
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::string_view address = text.substr(open + 1, text.size() - open - 2);
    const std::string_view name = trimBlanks(text.substr(0, open));
    if (!isAddrSpec(address) || (!name.empty() && !isDisplayName(name)))
        return std::nullopt;
    return std::string(address);
}

std::vector<std::string> recipientEntries(std::string_view to)
{
    // Commas inside a quoted display name or inside angle brackets do not
    // separate recipients.
    std::vector<std::string> list;
    std::string current;
    bool quoted = false;
    bool escaped = false;
    int angle = 0;
    const auto finish = [&] {
        const std::string_view entry = trimBlanks(current);
        if (!entry.empty())
            list.emplace_back(entry);
        current.clear();
    };
    for (char c : to) {
        if (escaped)
            escaped = false;
        else if (quoted && c == '\\')
            escaped = true;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '<' && !quoted)
            ++angle;
        else if (c == '>' && !quoted && angle > 0)
            --angle;
        else if ((c == ',' || c == ';') && !quoted && angle == 0) {
            finish();
            continue;
        }
        current += c;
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
    std::string text;
    text += "Date: " + std::string(date) + "\r\n";
    text += "From: " + message.from + "\r\n";
    text += "To: " + message.to + "\r\n";
    text += "Subject: " + encodedWords(message.subject) + "\r\n";
    text += "Message-ID: " + std::string(messageId) + "\r\n";
    text += std::string("X-Mailer: ") + kMailerName + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += std::string("Content-Transfer-Encoding: ") + (quoted ? "quoted-printable" : "8bit") + "\r\n";
    text += "\r\n";
    text += quoted ? quotedPrintable(body) : body;
    return text;
}

std::string send(const Server& server, const Message& message, const SendEvents& events, const std::atomic<bool>* abort)
{
    if (auto problem = checkServer(server))
        return *problem;
    if (auto problem = checkMessage(message))
        return *problem;
    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        return "the mail library could not start";

    Upload upload{messageText(message, rfc5322Date(), newMessageId())};
    Progress progress{&events, abort};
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

    const CURLcode code = curl_easy_perform(curl);
    std::string reason;
    if (code != CURLE_OK) {
        reason = curl_easy_strerror(code);
        if (errorBuffer[0] && std::strcmp(errorBuffer, reason.c_str()) != 0)
            reason += " (" + std::string(errorBuffer) + ")";
        if (login && (code == CURLE_USE_SSL_FAILED || code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR))
            reason += "; the user name and password were not sent";
    }
    curl_slist_free_all(envelopeRecipients);
    curl_easy_cleanup(curl);
    return reason;
}

Sender::Sender(Callbacks callbacks) : m_callbacks(std::move(callbacks)), m_thread([this] { work(); }) {}

Sender::~Sender()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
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
        SendEvents events{m_callbacks.connectionEstablished};
        const std::string reason = send(next.first, next.second, events, &m_stop);
        if (m_stop)
            return;
        lastSent = reason.empty();
        if (lastSent) {
            if (m_callbacks.messageSent)
                m_callbacks.messageSent();
        } else if (m_callbacks.messageFailed) {
            m_callbacks.messageFailed(reason);
        }
    }
}

} // namespace mail
