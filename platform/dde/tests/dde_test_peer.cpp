// A minimal service for the transport's two-process tests: answers the
// request "PID" with its process id and acknowledges executes that start
// with 'Y'. Exits when a request "QUIT" arrives.
#include "dde.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
class PeerConnection : public CDDEConnection {
public:
    bool HandleExecute(const uint8_t* data, std::size_t size, uint16_t) override { return size > 0 && data[0] == 'Y'; }
    std::optional<std::string> HandleRequest(const std::string& item, uint16_t) override {
        if (item == "PID") return std::to_string(::getpid());
        if (item == "QUIT") {
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
            return std::string("BYE");
        }
        return std::nullopt;
    }
};
class PeerServer : public CDDEServer {
public:
    std::unique_ptr<CDDEConnection> HandleConnect(const std::string& topic) override {
        if (topic != "PEER") return nullptr;
        return std::make_unique<PeerConnection>();
    }
};
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string service = argc > 1 ? argv[1] : "DDEPEER";
    PeerServer server;
    std::string reason;
    auto reg = server.RegisterService(service, &reason);
    if (reg == CDDEServer::Registration::AlreadyRunning) return 3;
    if (reg != CDDEServer::Registration::Registered) {
        std::fprintf(stderr, "cannot register: %s\n", reason.c_str());
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
