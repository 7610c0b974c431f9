#pragma once

// A real SMTP server on 127.0.0.1 for the mail tests (Debian's aiosmtpd,
// driven by smtp_sink.py next to this file). It saves what it accepts; the
// test reads the saved messages back.

#include "results/fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fixture {

inline int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

class SmtpServer {
public:
    struct Received {
        std::string envelope;
        std::string message;
    };

    explicit SmtpServer(const std::vector<std::string>& options = {}) : m_port(freePort())
    {
        const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        std::vector<std::string> args = {python, TAVELIN_SOURCE_DIR "/tests/results/smtp_sink.py",
                                         std::to_string(m_port), m_dir.path()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (m_pid > 0 && !std::filesystem::exists(m_dir.file("ready")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~SmtpServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }

    bool ready() const { return std::filesystem::exists(m_dir.file("ready")); }
    int port() const { return m_port; }
    const TempDir& folder() const { return m_dir; }

    // The messages saved so far, waiting up to the time-out for count of them.
    std::vector<Received> received(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::vector<Received> messages;
            for (std::size_t n = 1;; ++n) {
                const std::string base = m_dir.file("msg_" + std::to_string(n));
                if (!std::filesystem::exists(base + ".env"))
                    break;
                messages.push_back({readFile(base + ".env"), readFile(base + ".eml")});
            }
            if (messages.size() >= count || std::chrono::steady_clock::now() >= deadline)
                return messages;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Every EHLO, STARTTLS, AUTH, MAIL, RCPT, DATA and QUIT line the server was
    // given so far, as it arrived, one per line.
    std::string commands() const { return readFile(m_dir.file("commands")); }

private:
    TempDir m_dir;
    int m_port;
    pid_t m_pid = -1;
};

} // namespace fixture
