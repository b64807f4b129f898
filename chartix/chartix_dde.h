// The plotting service "CHARTIX" on the conversation transport: topic
// resolution and the two kinds of conversation.
#pragma once

#include "dde.h"
#include "plot_protocol.h"

#include <functional>

// Conversation on the topic APPLICATION.
class CDDEAppConnection : public CDDEConnection {
public:
    explicit CDDEAppConnection(plotproto::PlotDocumentRegistry& registry) : registry_(registry) {}
    std::optional<std::string> HandleRequest(const std::string& item, uint16_t format) override;

private:
    plotproto::PlotDocumentRegistry& registry_;
};

// Conversation bound to one plot document (not owned). It joins the
// document's conversations at construction and leaves them when either side
// ends it.
class CDDEDocConnection : public CDDEConnection, public PlotConversationLink {
public:
    explicit CDDEDocConnection(PlotDocument* doc);
    ~CDDEDocConnection() override;
    PlotDocument* Document() const { return doc_; }

    bool HandleExecute(const uint8_t* data, std::size_t size, uint16_t format) override;
    std::optional<std::string> HandleRequest(const std::string& item, uint16_t format) override;
    bool HandleDisconnect() override;
    void DocumentGone() override;

private:
    PlotDocument* doc_;
};

class CDDEPlotServer : public CDDEServer {
public:
    explicit CDDEPlotServer(plotproto::PlotDocumentRegistry& registry) : registry_(registry) {}
    // Registers the service "CHARTIX".
    Registration Register(std::string* reason = nullptr) { return RegisterService(plotproto::kService, reason); }
    std::unique_ptr<CDDEConnection> HandleConnect(const std::string& topic) override;
    // Called when another start of the program asks this one to come forward.
    void SetActivateHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }
    void HandleActivate() override;

private:
    plotproto::PlotDocumentRegistry& registry_;
    std::function<void()> onActivate_;
};
