// Numeric command ids with handlers and enablers, routed along a chain of
// targets (focused view, MDI child, client, frame, application, document
// manager). A command is enabled when a target of the chain handles it,
// unless the first enabler met in the chain says otherwise.
#pragma once

#include <functional>
#include <map>
#include <optional>

namespace appkit {

struct CommandState {
    bool enabled = true;
    std::optional<bool> checked;  // set: show a check mark state
};

class CommandTarget {
public:
    using Handler = std::function<void()>;
    using Enabler = std::function<void(CommandState&)>;

    virtual ~CommandTarget();

    void onCommand(int id, Handler handler) { handlers_[id] = std::move(handler); }
    void onEnable(int id, Enabler enabler) { enablers_[id] = std::move(enabler); }

    // Runs the handler of `id`; false when this target has none.
    virtual bool handleCommand(int id);
    virtual bool hasCommand(int id) const { return handlers_.count(id) != 0; }
    // Fills `state` from the enabler of `id`; false when this target has none.
    virtual bool enableCommand(int id, CommandState& state);

private:
    std::map<int, Handler> handlers_;
    std::map<int, Enabler> enablers_;
};

}  // namespace appkit
