/*
 * Answers the plotting service's conversations. The server parses each connecting topic. It opens
 * an application conversation over the registry for APPLICATION, a document conversation for a
 * topic that resolves to a plot document, and none otherwise. A document conversation holds a raw
 * document pointer that is cleared when the peer disconnects or the document goes, after which
 * executes fail and requests answer nothing.
 */
#include "chartix_dde.h"

std::optional<std::string> CDDEAppConnection::HandleRequest(const std::string& item, uint16_t) {
    return plotproto::HandleAppRequest(registry_, item);
}

CDDEDocConnection::CDDEDocConnection(PlotDocument* doc) : doc_(doc) {
    if (doc_) doc_->AttachConversation(this);
}

CDDEDocConnection::~CDDEDocConnection() {
    if (doc_) doc_->DetachConversation(this);
}

bool CDDEDocConnection::HandleExecute(const uint8_t* data, std::size_t size, uint16_t) {
    return doc_ && plotproto::HandleDocExecute(*doc_, data, size);
}

std::optional<std::string> CDDEDocConnection::HandleRequest(const std::string& item, uint16_t) {
    if (!doc_) return std::nullopt;
    return plotproto::HandleDocRequest(*doc_, item);
}

// Detaching and nulling doc_ here makes the later destructor skip its own detach.
bool CDDEDocConnection::HandleDisconnect() {
    if (doc_) doc_->DetachConversation(this);
    doc_ = nullptr;
    return true;
}

// The document empties its conversation list before calling this, so there is nothing to detach;
// only the pointer is dropped and the conversation closed.
void CDDEDocConnection::DocumentGone() {
    doc_ = nullptr;
    CloseConversation();
}

std::unique_ptr<CDDEConnection> CDDEPlotServer::HandleConnect(const std::string& topic) {
    plotproto::TopicRequest t = plotproto::ParseTopic(topic);
    if (t.kind == plotproto::TopicRequest::Application) return std::make_unique<CDDEAppConnection>(registry_);
    if (t.kind == plotproto::TopicRequest::Refused) return nullptr;
    PlotDocument* doc = plotproto::ResolveDocument(registry_, t);
    if (!doc) return nullptr;
    return std::make_unique<CDDEDocConnection>(doc);
}

void CDDEPlotServer::HandleActivate() {
    if (onActivate_) onActivate_();
}
