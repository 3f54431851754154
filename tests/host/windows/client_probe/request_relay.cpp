// Stands between the client and the demo server on loopback and keeps what went through, so that
// the Wine checks can tell what the Windows client asked the server and what it was answered:
// every byte from clients to DIR\requests.log, every byte back to DIR\answers.log. It ends by
// itself after SECONDS, so that a check that stops early leaves nothing running.
//   quillmar_request_relay LISTEN_PORT SERVER_PORT DIR SECONDS
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

std::mutex logLock;

struct Pipe {
    SOCKET from;
    SOCKET to;
    std::FILE *log;
};

void pump(Pipe pipe)
{
    char buffer[16384];
    for (;;) {
        const int received = ::recv(pipe.from, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        {
            const std::lock_guard<std::mutex> guard(logLock);
            std::fwrite(buffer, 1, static_cast<std::size_t>(received), pipe.log);
            std::fflush(pipe.log);
        }
        int sent = 0;
        while (sent < received) {
            const int n = ::send(pipe.to, buffer + sent, received - sent, 0);
            if (n <= 0)
                break;
            sent += n;
        }
        if (sent < received)
            break;
    }
    // Both ways end together: the other pump sees its socket shut.
    ::shutdown(pipe.to, SD_BOTH);
    ::shutdown(pipe.from, SD_BOTH);
}

SOCKET connectLoopback(unsigned short port)
{
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::printf("usage: quillmar_request_relay LISTEN_PORT SERVER_PORT DIR SECONDS\n");
        return 2;
    }
    const auto listenPort = static_cast<unsigned short>(std::atoi(argv[1]));
    const auto serverPort = static_cast<unsigned short>(std::atoi(argv[2]));
    const std::string dir = argv[3];
    const int seconds = std::atoi(argv[4]);

    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    std::FILE *requests = std::fopen((dir + "\\requests.log").c_str(), "ab");
    std::FILE *answers = std::fopen((dir + "\\answers.log").c_str(), "ab");
    if (!requests || !answers) {
        std::printf("cannot open the logs in %s\n", dir.c_str());
        return 1;
    }

    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL reuse = TRUE;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&reuse), sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(listenPort);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        std::printf("cannot listen on 127.0.0.1:%u\n", listenPort);
        return 1;
    }
    std::printf("relay ready\n");
    std::fflush(stdout);

    std::thread([seconds] {
        ::Sleep(static_cast<DWORD>(seconds) * 1000);
        std::_Exit(0);
    }).detach();

    for (;;) {
        const SOCKET client = ::accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        const SOCKET server = connectLoopback(serverPort);
        if (server == INVALID_SOCKET) {
            ::closesocket(client);
            continue;
        }
        // Sockets are never closed: the relay lives for one check only.
        std::thread(pump, Pipe{client, server, requests}).detach();
        std::thread(pump, Pipe{server, client, answers}).detach();
    }
}
